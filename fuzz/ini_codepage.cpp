/*
 * Runs the INI reader and writer on the input as file contents, then passes the same bytes through
 * the code-page and UTF conversions, with only crashes counted as failures.
 */
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>

// The INI reader takes its text from a file, so each input is written to one first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Named after the process id so that parallel fuzzing processes do not share one file.
    static const std::string path = "/tmp/tarn-fuzz-" + std::to_string(getpid()) + ".ini";
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    tarn::TIniFile ini(path);
    ini.ReadString("Setup", "Path", "");
    ini.ReadInteger("Setup", "Width", 0);
    ini.ReadBool("Setup", "Full", false);
    // Writes at most the first 16 input bytes, then reads them back.
    ini.WriteString("Setup", "Path", bytes.substr(0, 16));
    ini.ReadString("Setup", "Path", "");
    std::remove(path.c_str());

    tarn::AnsiToUtf8(bytes);
    tarn::Utf8ToAnsi(bytes);
    tarn::Utf16ToUtf8(tarn::Utf8ToUtf16(bytes));
    tarn::Utf16FromLeBytes(bytes);
    return 0;
}
