#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace tarn {

// The "FileDescription" and "FileVersion" of an executable: what the system reads from its
// version resource where the system has such a reader (Windows), otherwise read from the file
// itself: the version resource of a Windows (PE) executable, or the program note that our own
// ELF launcher carries. Empty when the file has neither, the string is missing, or the file is
// damaged; every offset and length read from the file is checked against it first.
std::string GetFileDescription(const std::string& path);
std::string GetFileVersionText(const std::string& path);

// The same for an open file (or any stream of its bytes); name is "FileDescription" or
// "FileVersion".
std::string ReadVersionString(std::istream& file, std::string_view name);

// The ELF note that carries them: owner name, and one note type per string; the text is UTF-8,
// possibly followed by NUL padding.
inline constexpr char kProgramNoteOwner[] = "Tarnwick";
inline constexpr uint32_t kNoteFileDescription = 1;
inline constexpr uint32_t kNoteFileVersion = 2;

// The launcher's own description, which marks a launcher copy; "game Module" marks a client.
inline constexpr std::string_view kLauncherDescription = "游戏登陆器";
inline constexpr std::string_view kGameModuleDescription = "game Module";

} // namespace tarn
