#include "config/TextDigest.h"

#include "platform/CodePage.h"
#include "text/Hex.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <openssl/evp.h>

namespace tarn {

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        return {};
    return HexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string AnsiTextMd5(std::string_view utf8) {
    const std::optional<std::string> ansi = Utf8ToAnsi(utf8);
    std::string hex = Md5Hex(ansi ? *ansi : utf8);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

std::string SignDigest(std::string_view text) {
    std::string bytes;
    for (char16_t unit : Utf8ToUtf16(text))
        bytes += unit <= 0x7F ? static_cast<char>(unit) : '?';
    return Md5Hex(bytes);
}

} // namespace tarn
