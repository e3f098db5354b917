#include "platform/Files.h"

#include "platform/WideText.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarn {
namespace {

namespace fs = std::filesystem;

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(PathFromUtf8(path), error);
}

bool SetWhy(std::string* why, const std::string& what) {
    if (why)
        *why = what + " (error " + std::to_string(GetLastError()) + ")";
    return false;
}

// A name beside path that no other writer picks.
std::string TemporarySibling(const std::string& path) {
    return path + ".tmp-" + UniqueNameSuffix();
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    if (!IsRegularFile(path))
        return std::nullopt;
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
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
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in)
        return TBoundedRead::brMissing;
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    while (in.read(chunk.data(), chunk.size()), in.gcount() > 0) {
        bytes.append(chunk.data(), static_cast<size_t>(in.gcount()));
        if (bytes.size() > limit)
            return TBoundedRead::brTooLarge;
    }
    if (in.bad())
        return TBoundedRead::brMissing;
    content = std::move(bytes);
    return TBoundedRead::brRead;
}

std::string SetFileAside(const std::string& path) {
    const std::string aside = path + ".too-large";
    return MoveFileExW(WideFromUtf8(path).c_str(), WideFromUtf8(aside).c_str(),
                       MOVEFILE_REPLACE_EXISTING)
               ? aside
               : std::string();
}

// Windows files carry no mode bits: a file in the player's own folders is private through the
// folder's access list, so mode is not used.
bool WriteFileAtomically(const std::string& path, std::string_view content, unsigned,
                         std::string* why) {
    const std::string temp = TemporarySibling(path);
    const std::wstring tempWide = WideFromUtf8(temp);
    HANDLE file = CreateFileW(tempWide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SetWhy(why, "cannot create " + temp);
    bool ok = true;
    for (size_t done = 0; ok && done < content.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, content.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    ok = ok && FlushFileBuffers(file);
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(writeError);
        SetWhy(why, "cannot write " + temp);
        DeleteFileW(tempWide.c_str());
        return false;
    }
    if (!MoveFileExW(tempWide.c_str(), WideFromUtf8(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        SetWhy(why, "cannot replace " + path);
        DeleteFileW(tempWide.c_str());
        return false;
    }
    return true;
}

// Through the system: the C++ library's copy over an existing file takes two files of one
// volume for the same file (they carry no inode numbers here) and refuses the copy.
bool CopyFileOver(const std::string& from, const std::string& to) {
    return CopyFileW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), FALSE) != 0;
}

// Windows runs a file by its name's extension; there is no bit to set.
bool MakeExecutable(const std::string& path) {
    return IsRegularFile(path);
}

bool IsDiskFullError(int error) {
    return error == ENOSPC || error == EFBIG;
}

std::optional<int64_t> FreeDiskBytes(const std::string& path) {
    fs::path at = PathFromUtf8(path);
    std::error_code error;
    // A file or folder that does not exist yet lands on its nearest existing parent's volume.
    while (!at.empty() && !fs::exists(at, error)) {
        if (at == at.root_path() || at.parent_path() == at)
            return std::nullopt;
        at = at.parent_path();
    }
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(at.empty() ? nullptr : at.c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return static_cast<int64_t>(available.QuadPart);
}

} // namespace tarn
