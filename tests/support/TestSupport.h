#pragma once

#include "config/TextDigest.h"
#include "config/Utf8Path.h"
#include "text/Hex.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarn::test {

// A fresh folder under the system temporary folder, removed with everything in it.
class TTempFolder {
public:
    // create_directory fails on an existing folder, so a name another test took is skipped.
    TTempFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            const std::filesystem::path path =
                std::filesystem::temp_directory_path() / ("tarn-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(path, error))
                FPath = path;
        }
        if (FPath.empty())
            throw std::runtime_error("cannot create a temporary folder");
    }
    ~TTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // Names and paths are UTF-8, as everywhere in the launcher.
    std::string operator/(std::string_view name) const { return Utf8Text(FPath / Utf8Path(name)); }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

inline std::string FixturePath(std::string_view name) {
    return std::string(TARN_TEST_FIXTURES) + "/" + std::string(name);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, std::string_view content) {
    std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Bytes that do not compress.
inline std::string Noise(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed | 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

inline std::string FromHex(std::string_view hex) {
    return BytesFromHex(hex).value();
}

inline std::string ToHex(std::string_view bytes) {
    return HexText(bytes);
}

// The MD5 as update items and the download sink spell it: upper-case hexadecimal.
inline std::string UpperMd5(std::string_view bytes) {
    std::string hex = Md5Hex(bytes);
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

} // namespace tarn::test
