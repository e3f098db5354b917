// The launcher's description and version, as an ELF note that GetFileDescription and
// GetFileVersionText read from the file: a launcher copy in a client folder is recognised and
// compared by them.

#include "launch/VersionInfo.h"

#include <cstdint>

#ifndef TARN_PROGRAM_VERSION
#error "the build defines TARN_PROGRAM_VERSION"
#endif

namespace {

struct TProgramNote {
    uint32_t NameSize;
    uint32_t DescSize;
    uint32_t Type;
    char Name[12];
    char Desc[32];
};

static_assert(sizeof(tarn::kProgramNoteOwner) <= sizeof(TProgramNote::Name));
static_assert(sizeof(TARN_PROGRAM_VERSION) <= sizeof(TProgramNote::Desc));

#define TARN_PROGRAM_NOTE __attribute__((section(".note.tarnwick"), used, aligned(4)))

TARN_PROGRAM_NOTE const TProgramNote kDescriptionNote = {
    sizeof(tarn::kProgramNoteOwner), sizeof(TProgramNote::Desc), tarn::kNoteFileDescription,
    "Tarnwick", "游戏登陆器"};

TARN_PROGRAM_NOTE const TProgramNote kVersionNote = {
    sizeof(tarn::kProgramNoteOwner), sizeof(TProgramNote::Desc), tarn::kNoteFileVersion, "Tarnwick",
    TARN_PROGRAM_VERSION};

} // namespace
