/*
 * Converts between bytes and Base64 text with OpenSSL's block routines. On decode it adds checks
 * the block routine lacks: blanks and line breaks are stripped, the length must be a multiple of
 * four, and "=" may appear only as up to two final characters.
 */
#include "config/Base64.h"

#include <algorithm>
#include <openssl/evp.h>

namespace tarn {

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes, so 5 bytes give 8.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact),
                 [](char c) { return c != '\r' && c != '\n' && c != ' ' && c != '\t'; });
    if (compact.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && padding < compact.size() && compact[compact.size() - 1 - padding] == '=')
        ++padding;
    // An "=" before the trailing padding fails, and so does a third one. When there is no "=",
    // find returns npos, which passes.
    if (compact.find('=') < compact.size() - padding)
        return std::nullopt;
    std::string bytes(compact.size() / 4 * 3, '\0');
    // EVP_DecodeBlock decodes padding as zero bytes and counts them; they are cut below.
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                 reinterpret_cast<const unsigned char*>(compact.data()),
                                 static_cast<int>(compact.size()));
    if (length < 0)
        return std::nullopt;
    // "QQ==" decodes to 3 bytes, two of them from padding, which leaves 1.
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

} // namespace tarn
