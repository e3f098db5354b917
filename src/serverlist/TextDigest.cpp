/*
 * Hashes text for list signing. AnsiTextMd5 converts UTF-8 to the ANSI code page when it can, else
 * keeps the UTF-8 bytes. UpperHexMd5 renders the OpenSSL MD5 digest as upper-case hex.
 */
#include "serverlist/TextDigest.h"

#include "platform/CodePage.h"

#include <openssl/evp.h>

namespace tarn {
namespace {

std::string UpperHexMd5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An OpenSSL failure gives an empty string, not a partial digest.
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        return {};
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

} // namespace

std::string AnsiTextMd5(std::string_view utf8) {
    const std::optional<std::string> ansi = Utf8ToAnsi(utf8);
    return UpperHexMd5(ansi ? *ansi : utf8);
}

} // namespace tarn
