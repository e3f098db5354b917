/*
 * MD5 through OpenSSL's EVP interface, as a stream and in one shot, and as two text digests.
 * TMd5Stream hides its EVP context behind TContext; an Ok flag records the first failure, after
 * which additions are skipped and UpperHex returns empty. AnsiTextMd5 and SignDigest first turn a
 * text into bytes and then hash them with Md5Hex.
 */
#include "config/TextDigest.h"

#include "config/Utf8Path.h"
#include "platform/CodePage.h"
#include "text/Hex.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <openssl/evp.h>
#include <vector>

namespace tarn {

struct TMd5Stream::TContext {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> Digest{EVP_MD_CTX_new(),
                                                                   &EVP_MD_CTX_free};
    // Ok is declared after Digest, so it is initialized after the context exists and can test it.
    bool Ok = Digest && EVP_DigestInit_ex(Digest.get(), EVP_md5(), nullptr) == 1;
};

TMd5Stream::TMd5Stream() : FContext(std::make_unique<TContext>()) {}

TMd5Stream::~TMd5Stream() = default;

void TMd5Stream::Add(std::string_view bytes) {
    if (FContext->Ok)
        FContext->Ok = EVP_DigestUpdate(FContext->Digest.get(), bytes.data(), bytes.size()) == 1;
}

bool TMd5Stream::AddFile(const std::string& path) {
    FILE* file = OpenUtf8File(path, "rb");
    if (!file)
        return false;
    std::vector<char> block(64 * 1024);
    size_t got = 0;
    // The file is read in 64 KiB blocks until fread returns 0. ferror then tells a read error
    // apart from the end of the file.
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0)
        Add(std::string_view(block.data(), got));
    const bool readAll = !std::ferror(file);
    std::fclose(file);
    return readAll;
}

std::string TMd5Stream::UpperHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!FContext->Ok || EVP_DigestFinal_ex(FContext->Digest.get(), digest, &length) != 1)
        return {};
    // A digest can be finalized only once, so a second UpperHex returns empty and later Add calls
    // do nothing.
    FContext->Ok = false;
    return HexText(std::string_view(reinterpret_cast<const char*>(digest), length),
                   THexCase::Upper);
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr))
        return {};
    return HexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string AnsiTextMd5(std::string_view utf8) {
    const std::optional<std::string> ansi = Utf8ToAnsi(utf8);
    // Falls back to the UTF-8 bytes when the text has no form in the code page.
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
