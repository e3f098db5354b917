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

} // namespace tarn
