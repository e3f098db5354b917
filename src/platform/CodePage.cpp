#include "platform/CodePage.h"

#include "config/TarnSettings.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace tarn {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

class IconvConverter {
public:
    IconvConverter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~IconvConverter() {
        if (Valid())
            iconv_close(FHandle);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input. When a sequence cannot be converted, calls onBad with the output
    // so far; it returns false to abandon the conversion, true to skip one input byte.
    template <typename OnBad> bool Convert(std::string_view input, std::string& out, OnBad onBad) {
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        // A whole server list converts in a few calls; a small buffer made iconv's per-call
        // set-up cost as much as the conversion.
        const size_t bufferSize = std::min<size_t>(input.size() * 2 + 16, kBufferBytes);
        std::unique_ptr<char[]> buffer(new char[bufferSize]);
        out.reserve(out.size() + input.size());
        while (inLeft > 0) {
            char* outPtr = buffer.get();
            size_t outLeft = bufferSize;
            size_t rc = iconv(FHandle, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer.get(), static_cast<size_t>(outPtr - buffer.get()));
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a truncated sequence at the end)
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
            if (!onBad(out))
                return false;
            ++in;
            --inLeft;
        }
        return true;
    }

private:
    static constexpr size_t kBufferBytes = 64 * 1024;
    iconv_t FHandle;
};

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    IconvConverter converter("UTF-8", settings::kAnsiCodePage);
    if (!converter.Valid())
        return out;
    converter.Convert(ansi, out, [](std::string& sofar) {
        sofar += kReplacementUtf8;
        return true;
    });
    return out;
}

// Whether the code page writes ASCII as it is, as every Windows ANSI code page does. Checked
// once, since the code page is a build setting.
bool AnsiKeepsAscii() {
    static const bool keeps = [] {
        std::string ascii;
        for (int c = 1; c < 0x80; ++c)
            ascii += static_cast<char>(c);
        std::string out;
        IconvConverter converter(settings::kAnsiCodePage, "UTF-8");
        return converter.Valid() &&
               converter.Convert(ascii, out, [](std::string&) { return false; }) && out == ascii;
    }();
    return keeps;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    IconvConverter converter(settings::kAnsiCodePage, "UTF-8");
    const auto refuse = [](std::string&) { return false; };
    if (!converter.Valid())
        return std::nullopt;
    if (!AnsiKeepsAscii())
        return converter.Convert(utf8, out, refuse) ? std::optional(std::move(out)) : std::nullopt;
    // A server list is mostly ASCII, which iconv converts a character at a time; only the runs
    // beyond ASCII go through it. No UTF-8 sequence holds an ASCII byte, so no run splits one.
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    out.reserve(utf8.size());
    for (auto at = utf8.begin(); at != utf8.end();) {
        const auto wide = std::find_if_not(at, utf8.end(), isAscii);
        out.append(at, wide);
        at = std::find_if(wide, utf8.end(), isAscii);
        if (wide != at && !converter.Convert(std::string_view(wide, at), out, refuse))
            return std::nullopt;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char lead = *at++;
        if (lead < 0x80)
            continue;
        int more = 0;
        unsigned char low = 0x80;  // bounds of the second byte, which rule out overlong forms,
        unsigned char high = 0xBF; // surrogates and values beyond U+10FFFF
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - at < more || *at < low || *at > high)
            return false;
        for (++at, --more; more > 0; ++at, --more)
            if ((*at & 0xC0) != 0x80)
                return false;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::string bytes;
    IconvConverter converter("UTF-16LE", "UTF-8");
    if (converter.Valid()) {
        converter.Convert(utf8, bytes, [](std::string& sofar) {
            sofar += "\xFD\xFF";
            return true;
        });
    }
    return Utf16FromLeBytes(bytes);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (size_t i = 0; i < utf16.size(); ++i) {
        char16_t unit = utf16[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (high || low) {
            put(0xFFFD);
        } else {
            put(unit);
        }
    }
    return out;
}

std::string Utf16LeBytes(std::u16string_view utf16) {
    std::string bytes;
    bytes.reserve(utf16.size() * 2);
    for (char16_t unit : utf16) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

} // namespace tarn
