// Whether a skin picture decodes: whole images of every kind pass, and cut or damaged ones are
// found with what is wrong.

#include "skin/ImageCheck.h"

#include "SkinTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace tarn::skin {
namespace {

using test::kWholeBmp;
using test::kWholeGif;
using test::kWholeIcon;
using test::kWholeJpeg;
using test::kWholePng;

// Keeps the first keep bytes; substr keeps everything if keep exceeds the size.
std::string Cut(const std::string& image, size_t keep) {
    return image.substr(0, keep);
}

// Toggles the lowest bit of one byte, so the length stays the same but a checksum no longer
// matches.
std::string Flipped(std::string image, size_t at) {
    image[at] = static_cast<char>(image[at] ^ 0x01);
    return image;
}

// ImageDefect returns an empty string for a picture that decodes. The hex dump shows which picture
// failed.
TEST(ImageCheck, WholeImagesDecode) {
    for (const std::string* image : {&kWholePng, &kWholeGif, &kWholeJpeg, &kWholeBmp, &kWholeIcon})
        EXPECT_EQ(ImageDefect(*image), "") << test::ToHex(*image);
}

TEST(ImageCheck, CutAndDamagedImagesAreFound) {
    const struct {
        const char* Case;
        std::string Image;
        const char* Defect;
    } cases[] = {
        {"PNG cut inside its pixel chunk", Cut(kWholePng, 50), "cut short"},
        {"PNG without its end chunk", Cut(kWholePng, kWholePng.size() - 12), "cut short"},
        {"PNG cut after its header", Cut(kWholePng, 33), "cut short"},
        {"PNG with a damaged pixel chunk", Flipped(kWholePng, 45), "checksum"},
        {"PNG signature only", Cut(kWholePng, 8), "cut short"},
        {"GIF cut inside its image", Cut(kWholeGif, 30), "cut short"},
        {"GIF without its trailer", Cut(kWholeGif, kWholeGif.size() - 1), "cut short"},
        {"JPEG cut inside its scan", Cut(kWholeJpeg, kWholeJpeg.size() - 3), "cut short"},
        {"JPEG cut inside a table", Cut(kWholeJpeg, 40), "cut short"},
        {"JPEG with no frame", test::Bytes("\xFF\xD8\xFF\xD9"), "no image"},
        {"BMP cut inside its rows", Cut(kWholeBmp, kWholeBmp.size() - 4), "cut short"},
        {"BMP cut inside its header", Cut(kWholeBmp, 30), "header"},
        {"icon whose image is cut", Cut(kWholeIcon, kWholeIcon.size() - 20), "cut short"},
        {"icon cut inside its directory", test::kIcon, "cut short"},
        {"no image at all", "hello", "not a PNG"},
    };
    // Defects are matched by key words only, so the rest of each message may change.
    for (const auto& c : cases) {
        const std::string defect = ImageDefect(c.Image);
        EXPECT_NE(defect.find(c.Defect), std::string::npos) << c.Case << ": " << defect;
    }
}

TEST(ImageCheck, APngClaimingHugeDimensionsIsRefusedWithoutInflatingThem) {
    // The header says 100000 x 100000 pixels; the checksum is made right so only the size
    // can refuse it.
    std::string png = kWholePng;
    // IHDR's width and height are the big-endian bytes 16 to 23, after the 8-byte signature and
    // the chunk's length and type.
    png.replace(16, 8, std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0", 8));
    // The PNG CRC covers the 4-byte chunk type and the 13 IHDR data bytes, starting at offset 12.
    const auto crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 4 + 13));
    // The CRC is stored big-endian at offset 29, straight after the IHDR data.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    // ImageDefect is called again only to print the message when the check fails.
    EXPECT_NE(ImageDefect(png).find("far too large"), std::string::npos) << ImageDefect(png);
}

} // namespace
} // namespace tarn::skin
