#include "log/Mask.h"

#include "text/Hex.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

namespace tarn {
namespace {

constexpr std::string_view kMasked = "******";

// How many times a percent-encoded text is decoded for the log before it is scanned; a value
// encoded more often than this is left as it stands.
constexpr int kMaxPercentDecodes = 3;

bool IsNameChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '_' || c == '-' || c == '.';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

size_t SkipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

size_t SkipBackslashes(std::string_view text, size_t at) {
    while (at < text.size() && text[at] == '\\')
        ++at;
    return at;
}

// A text inside a JSON string is itself escaped: one level down a quote is written \", two
// levels down \\\", and so on. A string opened by a quote after `level` backslashes is closed by
// the first quote whose run of backslashes leaves the same remainder modulo 2·(level + 1); runs
// with another remainder belong to texts nested deeper (or escape a quote of this one).
bool ClosesAt(size_t run, size_t level) {
    return run % (2 * (level + 1)) == level;
}

// The index of the quote that closes a string of that level whose content starts at `from`, or
// npos when the text ends first.
size_t StringEnd(std::string_view text, size_t from, size_t level) {
    size_t run = 0;
    for (size_t at = from; at < text.size(); ++at) {
        if (text[at] == '"' && ClosesAt(run, level))
            return at;
        run = text[at] == '\\' ? run + 1 : 0;
    }
    return std::string_view::npos;
}

// The index just past the bracket that closes the object or array opening at `from` (or the
// text's end). Counted, not descended into, so any depth costs nothing more.
size_t ContainerEnd(std::string_view text, size_t from, size_t level) {
    size_t depth = 0;
    size_t run = 0;
    bool inString = false;
    for (size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' && ClosesAt(run, level)) {
            inString = !inString;
        } else if (!inString && (c == '{' || c == '[')) {
            ++depth;
        } else if (!inString && (c == '}' || c == ']')) {
            if (--depth == 0)
                return at + 1;
        }
        run = c == '\\' ? run + 1 : 0;
    }
    return text.size();
}

// Masks the JSON value at `at` (after the member's colon) and returns the index past it. Strings
// keep their quotes and containers their brackets, so the line still shows what kind of value
// came; null and the two flags say nothing secret and stay.
size_t MaskJsonValue(std::string_view text, size_t at, size_t level, std::string& out) {
    const size_t quote = SkipBackslashes(text, at);
    if (quote < text.size() && text[quote] == '"') {
        const size_t opener = quote - at;
        const size_t contentStart = quote + 1;
        const size_t close = StringEnd(text, contentStart, opener);
        out.append(text.substr(at, contentStart - at));
        if (close == std::string_view::npos) {
            out += kMasked;
            return text.size();
        }
        const size_t contentEnd = close - opener;
        if (contentEnd > contentStart)
            out += kMasked;
        out.append(text.substr(contentEnd, close + 1 - contentEnd));
        return close + 1;
    }
    if (at < text.size() && (text[at] == '{' || text[at] == '[')) {
        const size_t end = ContainerEnd(text, at, level);
        const char last = text[end - 1];
        out += text[at];
        out += kMasked;
        if (end - at > 1 && (last == '}' || last == ']'))
            out += last;
        return end;
    }
    size_t end = at;
    while (end < text.size() && !IsBlank(text[end]) &&
           std::string_view(",}]\"\\&").find(text[end]) == std::string_view::npos)
        ++end;
    const std::string_view word = text.substr(at, end - at);
    if (word == "null" || word == "true" || word == "false")
        out.append(word);
    else if (!word.empty())
        out += kMasked;
    return end;
}

// Masks a form value ("token=abc&…") at `at` and returns the index past it: it ends at "&", a
// blank, or the quote that closes the JSON string the form sits in.
size_t MaskFormValue(std::string_view text, size_t at, std::string& out) {
    size_t end = at;
    while (end < text.size() && text[end] != '&' && text[end] != '"' && !IsBlank(text[end])) {
        if (text[end] == '\\') {
            const size_t after = SkipBackslashes(text, end);
            if (after < text.size() && text[after] == '"')
                break;
            end = after;
        } else {
            ++end;
        }
    }
    if (end > at)
        out += kMasked;
    return end;
}

// Whether the text carries a percent-encoded quote, colon, "=", "&", comma or bracket: a form or
// JSON text inside a form value, whose field names only show once it is decoded.
bool HasEncodedStructure(std::string_view text) {
    for (size_t at = 0; at + 2 < text.size(); ++at) {
        const std::optional<std::string> byte =
            text[at] == '%' ? BytesFromHex(text.substr(at + 1, 2)) : std::nullopt;
        if (byte && std::string_view("\":=&,{}[]").find((*byte)[0]) != std::string_view::npos)
            return true;
    }
    return false;
}

// One pass from left to right: every run of name characters is a candidate field name, and a
// secret one followed by a JSON colon or a form "=" has its value masked and skipped. Nothing is
// descended into, so neither the length nor the nesting of the text costs more than its bytes.
std::string MaskFieldsOnce(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        if (!IsNameChar(text[at])) {
            out += text[at++];
            continue;
        }
        const size_t start = at;
        while (at < text.size() && IsNameChar(text[at]))
            ++at;
        out.append(text.substr(start, at - start));
        if (!IsSecretFieldName(text.substr(start, at - start)))
            continue;
        const size_t quote = SkipBackslashes(text, at);
        if (quote < text.size() && text[quote] == '"') {
            const size_t colon = SkipBlanks(text, quote + 1);
            if (colon < text.size() && text[colon] == ':') {
                const size_t value = SkipBlanks(text, colon + 1);
                out.append(text.substr(at, value - at));
                at = MaskJsonValue(text, value, quote - at, out);
            }
        } else if (at < text.size() && text[at] == '=') {
            out += '=';
            at = MaskFormValue(text, at + 1, out);
        }
    }
    return out;
}

} // namespace

bool IsSecretFieldName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Besides passwords and keys: the personal data of the real-name and phone-code requests.
    static const std::array<const char*, 15> kSecretParts = {
        "pass",  "pwd",    "token", "code",     "secret",    "key",      "credential", "session",
        "phone", "mobile", "card",  "truename", "true_name", "realname", "real_name"};
    return std::any_of(kSecretParts.begin(), kSecretParts.end(), [&lower](const char* part) {
        return lower.find(part) != std::string::npos;
    });
}

std::string MaskSecret(std::string_view secret) {
    return secret.empty() ? "" : std::string(kMasked);
}

std::string MaskSecretFields(std::string_view text) {
    std::string masked = MaskFieldsOnce(text);
    // A form or JSON text carried percent-encoded inside a value shows its names only once it
    // is decoded; the log shows it decoded. The text is masked before each decoding, so that a
    // secret value that happens to hold an escape is hidden whole.
    for (int pass = 0; pass < kMaxPercentDecodes && HasEncodedStructure(masked); ++pass)
        masked = MaskFieldsOnce(PercentDecoded(masked));
    return masked;
}

} // namespace tarn
