#include "update/DownloadSink.h"

#include "config/Utf8Path.h"
#include "text/Hex.h"

#include <cerrno>
#include <filesystem>
#include <openssl/evp.h>
#include <vector>

namespace tarn {
namespace {

constexpr size_t kWriteBuffer = 1024 * 1024;

} // namespace

struct TDownloadSink::THash {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> Context{EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free};
    bool Start() { return Context && EVP_DigestInit_ex(Context.get(), EVP_md5(), nullptr) == 1; }
    void Add(std::string_view bytes) {
        EVP_DigestUpdate(Context.get(), bytes.data(), bytes.size());
    }
    std::string Finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(Context.get(), digest, &length) != 1)
            return {};
        return HexText(std::string_view(reinterpret_cast<const char*>(digest), length),
                       THexCase::Upper);
    }
};

TDownloadSink::TDownloadSink(std::string target)
    : FTarget(std::move(target)), FPartial(PartialPath(FTarget)) {}

TDownloadSink::~TDownloadSink() {
    if (FFile)
        std::fclose(FFile);
}

std::string TDownloadSink::PartialPath(const std::string& target) {
    return target + ".part";
}

int64_t TDownloadSink::PartialSize() const {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(Utf8Path(FPartial), error);
    return error ? 0 : static_cast<int64_t>(size);
}

bool TDownloadSink::Fail() {
    FError = errno != 0 ? errno : EIO;
    return false;
}

bool TDownloadSink::Open(bool continuing) {
    if (FFile)
        std::fclose(FFile);
    FFile = nullptr;
    FMd5.clear();
    FError = 0;
    FHash = std::make_unique<THash>();
    if (!FHash->Start())
        return Fail();
    if (continuing) {
        // What an earlier transfer left is part of the digest; it is read this once.
        FILE* earlier = OpenUtf8File(FPartial, "rb");
        if (!earlier)
            return Fail();
        std::vector<char> block(64 * 1024);
        size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), earlier)) > 0)
            FHash->Add(std::string_view(block.data(), got));
        const bool readAll = !std::ferror(earlier);
        std::fclose(earlier);
        if (!readAll)
            return Fail();
    }
    FFile = OpenUtf8File(FPartial, continuing ? "ab" : "wb");
    if (!FFile)
        return Fail();
    if (!FBuffer)
        FBuffer.reset(new char[kWriteBuffer]);
    std::setvbuf(FFile, FBuffer.get(), _IOFBF, kWriteBuffer);
    return true;
}

bool TDownloadSink::Write(std::string_view chunk) {
    if (!FFile) {
        errno = EBADF;
        return Fail();
    }
    if (std::fwrite(chunk.data(), 1, chunk.size(), FFile) != chunk.size())
        return Fail();
    FHash->Add(chunk);
    return true;
}

bool TDownloadSink::Close() {
    if (!FFile)
        return FError == 0 && !FMd5.empty();
    // The last buffered bytes reach the disk here; a full disk may refuse just these.
    const bool flushed = std::fflush(FFile) == 0;
    if (!flushed)
        Fail();
    const bool closed = std::fclose(FFile) == 0;
    FFile = nullptr;
    if (flushed && !closed)
        Fail();
    if (!flushed || !closed)
        return false;
    FMd5 = FHash->Finish();
    return !FMd5.empty();
}

bool TDownloadSink::Commit() {
    if (!Close())
        return false;
    std::error_code error;
    std::filesystem::rename(Utf8Path(FPartial), Utf8Path(FTarget), error);
    if (error) {
        FError = error.value();
        FMd5.clear();
        return false;
    }
    return true;
}

void TDownloadSink::Discard() {
    if (FFile)
        std::fclose(FFile);
    FFile = nullptr;
    FMd5.clear();
    std::error_code ignored;
    std::filesystem::remove(Utf8Path(FPartial), ignored);
}

} // namespace tarn
