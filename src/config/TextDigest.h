#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tarn {

// MD5 of bytes that arrive in pieces: a download as it is written, a file as it is read.
class TMd5Stream {
public:
    TMd5Stream();
    ~TMd5Stream();
    TMd5Stream(const TMd5Stream&) = delete;
    TMd5Stream& operator=(const TMd5Stream&) = delete;

    void Add(std::string_view bytes);
    // Adds every byte of the file at a UTF-8 path; false when it cannot be read whole.
    bool AddFile(const std::string& path);
    // Upper-case hexadecimal MD5 of every byte added; empty when the digest failed.
    std::string UpperHex();

private:
    struct TContext;
    std::unique_ptr<TContext> FContext;
};

// Lower-case hexadecimal MD5 of bytes.
std::string Md5Hex(std::string_view bytes);

// Upper-case hexadecimal MD5 of a text's bytes in the system ANSI code page. A text with a
// character the code page lacks is hashed as its UTF-8 bytes.
std::string AnsiTextMd5(std::string_view utf8);

// 32 lower-case hexadecimal digits of the MD5 of a UTF-8 text taken one byte per UTF-16 code
// unit: units up to 0x7F as themselves, every other unit (each half of a surrogate pair, and
// each malformed sequence) as '?'. The list and account services sign texts that way, so this
// is not the MD5 of the UTF-8 bytes.
std::string SignDigest(std::string_view text);

} // namespace tarn
