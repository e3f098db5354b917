/*
 * POSIX file helpers for reading whole or size-capped files, replacing a file in one rename,
 * copying, setting execute bits and asking for free space. Failures come back as nullopt, false,
 * an empty string or an enum value rather than exceptions, and WriteFileAtomically can also
 * explain a failure in a text.
 */
#include "platform/Files.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tarn {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Directories, devices and missing paths are rejected before opening, so they give nullopt.
    if (!IsRegularFile(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return content;
}

TBoundedRead ReadFileWithin(const std::string& path, size_t limit, std::string& content) {
    if (!IsRegularFile(path))
        return TBoundedRead::brMissing;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return TBoundedRead::brMissing;
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    // Reads in 64 KiB chunks and stops as soon as the total passes the limit, so at most the limit
    // plus one chunk is held; a file of exactly limit bytes is still read. For example a 150-byte
    // file with limit 100 returns brTooLarge after the first chunk.
    while (in.read(chunk.data(), chunk.size()), in.gcount() > 0) {
        bytes.append(chunk.data(), static_cast<size_t>(in.gcount()));
        if (bytes.size() > limit)
            return TBoundedRead::brTooLarge;
    }
    if (in.bad())
        return TBoundedRead::brMissing;
    // content is left untouched on every other outcome.
    content = std::move(bytes);
    return TBoundedRead::brRead;
}

std::string SetFileAside(const std::string& path) {
    const std::string aside = path + ".too-large";
    // An existing file with the aside name is replaced; a failed rename gives an empty string.
    return rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned mode,
                         std::string* why) {
    auto fail = [why](const std::string& what) {
        if (why)
            *why = what + ": " + std::strerror(errno);
        return false;
    };
    // The temporary file sits next to the target so the final rename stays on one filesystem and
    // replaces the target in one step.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return fail("cannot create " + temp);
    // mkstemp creates the file for the owner only, so the wanted mode is applied explicitly.
    bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0;
    for (size_t done = 0; ok && done < content.size();) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        // Interrupted writes are retried; a write of 0 bytes is treated as failure so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // Flushing before the rename keeps the name from pointing at a file whose content never
    // reached the disk.
    ok = ok && fsync(fd) == 0;
    // close may change errno, so the error of the write or flush is kept for the message.
    int savedErrno = errno;
    ok = (close(fd) == 0) && ok;
    if (!ok) {
        errno = savedErrno;
        fail("cannot write " + temp);
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        fail("cannot replace " + path);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool CopyFileOver(const std::string& from, const std::string& to) {
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                      error);
}

bool MakeExecutable(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const mode_t readable = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
    // Shifting the read bits right by two turns each into the matching execute bit, so every class
    // that may read may also execute: 0640 becomes 0750.
    const mode_t wanted = status.st_mode | (readable >> 2);
    if (wanted != status.st_mode && chmod(path.c_str(), wanted) != 0)
        return false;
    // True only when the owner can execute afterwards; chmod is skipped when nothing changes.
    return (wanted & S_IXUSR) != 0;
}

bool IsDiskFullError(int error) {
    // A file size or quota limit stops a write just as a full disk does, so all three count.
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

std::optional<int64_t> FreeDiskBytes(const std::string& path) {
    std::filesystem::path at(path);
    struct statvfs info {};
    // A file or folder that does not exist yet lands on its nearest existing parent's filesystem.
    while (statvfs(at.empty() ? "." : at.c_str(), &info) != 0) {
        // Only a missing path makes the walk go up; other errors, or reaching the root or an empty
        // path, give nullopt. A relative "a/b" climbs to "a" and then to the current folder.
        if (errno != ENOENT || at.empty() || at == at.root_path())
            return std::nullopt;
        at = at.parent_path();
    }
    // f_bavail counts blocks available to unprivileged users, in units of f_frsize.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

} // namespace tarn
