#include "platform/CodePage.h"

#include "config/TarnSettings.h"
#include "text/Utf8.h"

#include <windows.h>

namespace tarn {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The code page is a build setting; an unknown name falls back to the system's own.
UINT AnsiCodePage() {
    static const UINT codePage = [] {
        const unsigned named = WindowsCodePageOf(settings::kAnsiCodePage);
        return named != 0 && IsValidCodePage(named) ? named : GetACP();
    }();
    return codePage;
}

// The UTF-16 of a byte sequence that is entirely valid in the code page; false otherwise.
bool DecodeStrictly(UINT codePage, std::string_view bytes, std::wstring& wide) {
    if (bytes.empty())
        return true;
    const int size = static_cast<int>(bytes.size());
    const int units =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    const size_t at = wide.size();
    wide.resize(at + static_cast<size_t>(units));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data() + at,
                               units) == units;
}

std::string Utf8OfWide(const std::wstring& wide) {
    return Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    const UINT codePage = AnsiCodePage();
    std::wstring wide;
    if (DecodeStrictly(codePage, ansi, wide))
        return Utf8OfWide(wide);
    // Garbage from a damaged record: each character on its own, and a byte that starts none
    // becomes U+FFFD (the system would put its own default character there, which differs per
    // code page and per version).
    std::string out;
    for (size_t at = 0; at < ansi.size();) {
        const size_t length = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(ansi[at])) ? 2 : 1;
        wide.clear();
        if (at + length <= ansi.size() && DecodeStrictly(codePage, ansi.substr(at, length), wide)) {
            out += Utf8OfWide(wide);
            at += length;
        } else {
            out += kReplacementUtf8;
            ++at;
        }
    }
    return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    if (utf8.empty())
        return std::string();
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
    const int units = static_cast<int>(utf16.size());
    const UINT codePage = AnsiCodePage();
    if (codePage == CP_UTF8)
        return std::string(utf8);
    // No best-fit mapping: a character the code page lacks is refused, never quietly turned
    // into a look-alike (a different file name, a different path).
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, units, nullptr, 0,
                                         nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    std::string ansi(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, units, ansi.data(), size, nullptr,
                        &usedDefault);
    if (usedDefault)
        return std::nullopt;
    return ansi;
}

} // namespace tarn
