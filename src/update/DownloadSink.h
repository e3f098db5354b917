#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tarn {

class TMd5Stream;

// Where a download's bytes go until they are known to be whole: a partial file beside the
// target, hashed with MD5 while it is written, then renamed over the target (Commit) or
// removed (Discard). Until then the target keeps its old content, and a transfer that breaks
// off leaves the partial file for the next one to continue.
class TDownloadSink {
public:
    explicit TDownloadSink(std::string target);
    ~TDownloadSink();
    TDownloadSink(const TDownloadSink&) = delete;
    TDownloadSink& operator=(const TDownloadSink&) = delete;

    static std::string PartialPath(const std::string& target);
    const std::string& Target() const { return FTarget; }
    // Bytes of the partial file on disk; 0 when there is none.
    int64_t PartialSize() const;

    // Opens the partial file to continue it (its bytes so far are hashed first) or empty.
    bool Open(bool continuing);
    bool IsOpen() const { return FFile != nullptr; }
    bool Write(std::string_view chunk);
    // Flushes and closes; false when the last buffered bytes could not be written.
    bool Close();
    // Closes, then renames the partial file over the target; the digest is then the target's.
    bool Commit();
    // Closes and removes the partial file.
    void Discard();

    // Upper-case hexadecimal MD5 of every byte written to the partial file; empty until a
    // Close or Commit has succeeded.
    const std::string& Md5() const { return FMd5; }
    // The system's error number of the write, close or rename that failed; 0 when none did.
    int Error() const { return FError; }

private:
    bool Fail();

    std::string FTarget;
    std::string FPartial;
    FILE* FFile = nullptr;
    std::unique_ptr<char[]> FBuffer;
    std::unique_ptr<TMd5Stream> FHash;
    std::string FMd5;
    int FError = 0;
};

} // namespace tarn
