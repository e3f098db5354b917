#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// Configuration-record texts and start records are 8-bit texts in the system ANSI code page, which
// on this platform is a build setting (default CP936).

// Decodes ANSI bytes; a byte sequence the code page does not know becomes U+FFFD, so garbage
// from a damaged record still reads as text.
std::string AnsiToUtf8(std::string_view ansi);

// Encodes to the ANSI code page; nullopt when a character has no form there or the UTF-8 is
// malformed.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

// The Windows code page of an iconv code page name such as the build setting's "CP936" (also
// "GBK", "BIG5", "WINDOWS-1252", any letter case); 0 for a name it does not know.
unsigned WindowsCodePageOf(std::string_view name);

} // namespace tarn
