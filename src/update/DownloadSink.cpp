/*
 * Holds a download's bytes in a partial file until they are known to be whole. Bytes pass through
 * a 1 MiB stdio buffer into the partial file and into an MD5 stream in the same order, so the
 * digest matches the file. Open must come before Write; Commit closes and renames, and Discard
 * closes and deletes. A failing call stores the system error number, which Error reports.
 */
#include "update/DownloadSink.h"

#include "config/TextDigest.h"
#include "config/Utf8Path.h"

#include <cerrno>
#include <filesystem>

namespace tarn {
namespace {

constexpr size_t kWriteBuffer = 1024 * 1024;

} // namespace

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

// EIO is used when the failing call left errno at 0, so a recorded failure is never 0.
bool TDownloadSink::Fail() {
    FError = errno != 0 ? errno : EIO;
    return false;
}

// Every Open starts a fresh digest and clears the earlier result and error, so one sink can be
// reopened.
bool TDownloadSink::Open(bool continuing) {
    if (FFile)
        std::fclose(FFile);
    FFile = nullptr;
    FMd5.clear();
    FError = 0;
    FHash = std::make_unique<TMd5Stream>();
    // What an earlier transfer left is part of the digest; it is read this once.
    if (continuing && !FHash->AddFile(FPartial))
        return Fail();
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
    // A second Close, such as the one inside Commit after an explicit Close, reports the first
    // one's result from the stored error and digest.
    if (!FFile)
        return FError == 0 && !FMd5.empty();
    // The last buffered bytes reach the disk here; a full disk may refuse just these.
    const bool flushed = std::fflush(FFile) == 0;
    if (!flushed)
        Fail();
    const bool closed = std::fclose(FFile) == 0;
    FFile = nullptr;
    // A close error is recorded only when the flush succeeded, so the number of the first failure
    // is kept.
    if (flushed && !closed)
        Fail();
    if (!flushed || !closed)
        return false;
    FMd5 = FHash->UpperHex();
    return !FMd5.empty();
}

bool TDownloadSink::Commit() {
    if (!Close())
        return false;
    std::error_code error;
    std::filesystem::rename(Utf8Path(FPartial), Utf8Path(FTarget), error);
    if (error) {
        FError = error.value();
        // Clearing the digest makes a failed rename look like no completed file.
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
