/*
 * Maps an iconv code page name to its Windows code page number. It first looks the upper-cased
 * name up in a table of aliases, then reads the decimal digits after a CP, WINDOWS- or MS prefix.
 */
#include "platform/CodePage.h"

#include <cctype>

namespace tarn {

unsigned WindowsCodePageOf(std::string_view name) {
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const struct {
        std::string_view Name;
        unsigned CodePage;
    } kNamed[] = {{"GBK", 936},          {"GB2312", 936},   {"BIG5", 950},   {"SHIFT_JIS", 932},
                  {"SJIS", 932},         {"EUC-KR", 949},   {"UHC", 949},    {"UTF-8", 65001},
                  {"ISO-8859-1", 28591}, {"LATIN1", 28591}, {"ASCII", 20127}};
    for (const auto& named : kNamed)
        if (upper == named.Name)
            return named.CodePage;
    // "CP936", "WINDOWS-1252", "MS936": the number after the prefix.
    for (std::string_view prefix : {"CP", "WINDOWS-", "MS"}) {
        // A bare prefix with no digits, such as "CP", is skipped, so it ends in 0.
        if (!std::string_view(upper).starts_with(prefix) || upper.size() == prefix.size())
            continue;
        unsigned number = 0;
        for (char c : std::string_view(upper).substr(prefix.size())) {
            // The check comes before each digit, so the number cannot wrap: "CP999999" reaches
            // 99999 after five digits and returns 0 at the sixth.
            if (c < '0' || c > '9' || number > 65535)
                return 0;
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        return number > 0 && number <= 65535 ? number : 0;
    }
    return 0;
}

} // namespace tarn
