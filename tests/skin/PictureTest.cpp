/*
 * Checks the picture codec against five tiny images, one of each kind. Each image is wrapped in
 * the ways a stored picture may hold it: a length-prefixed class name, an optional little-endian
 * 32-bit size, then the image. ExtractPictureBytes must hand back exactly the image bytes, and
 * inputs holding no recognisable image must yield nothing. StorePicture must write the class, plus
 * a size only where that graphic class writes one.
 */
#include "skin/Picture.h"

#include "skin/SkinTestData.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarn::skin {
namespace {

using test::Bytes;
using test::Int32;
using test::Short;

// One image sample: the kind SniffImage must report, and the class name StorePicture must write in
// front of it.
struct TSample {
    const char* Label;
    std::string Image;
    TImageKind Kind;
    const char* GraphicClass;
};

const TSample kSamples[] = {
    {"PNG", test::kPng, TImageKind::ikPng, "TPngImage"},
    {"GIF", test::kGif, TImageKind::ikGif, "TGIFImage"},
    {"JPEG", test::kJpeg, TImageKind::ikJpeg, "TJPEGImage"},
    {"BMP", test::kBmp, TImageKind::ikBitmap, "TBitmap"},
    {"icon", test::kIcon, TImageKind::ikIcon, "TIcon"},
};

// Int32 takes a signed 32-bit value, so the size is cast once here.
int32_t SizeOf(const std::string& image) {
    return static_cast<int32_t>(image.size());
}

TEST(Picture, EveryStoredFormOfEveryImageKind) {
    const struct {
        const char* Label;
        std::function<std::string(const TSample&)> Store;
    } forms[] = {
        {"its class, bare", [](const TSample& s) { return Short(s.GraphicClass) + s.Image; }},
        {"its class, sized",
         [](const TSample& s) { return Short(s.GraphicClass) + Int32(SizeOf(s.Image)) + s.Image; }},
        {"another class", [](const TSample& s) { return Short("TdxPNGImage") + s.Image; }},
        {"a long identifier",
         [](const TSample& s) { return Short(std::string(63, 'G')) + s.Image; }},
        {"sized, with bytes after it",
         [](const TSample& s) {
             // The size field bounds the image, so the trailing bytes must not come back with it.
             return Short("TWICImage") + Int32(SizeOf(s.Image)) + s.Image + "trailing";
         }},
        {"size past the end keeps what there is",
         [](const TSample& s) { return Short("TBitmap") + Int32(SizeOf(s.Image) + 99) + s.Image; }},
        {"bare image", [](const TSample& s) { return s.Image; }},
    };
    // Every sample is run through every form, 5 by 7, and the trace names the pair that failed.
    for (const auto& sample : kSamples)
        for (const auto& form : forms) {
            SCOPED_TRACE(std::string(sample.Label) + ", " + form.Label);
            EXPECT_EQ(SniffImage(sample.Image), sample.Kind);
            auto image = ExtractPictureBytes(form.Store(sample));
            ASSERT_TRUE(image);
            // Compared as hex so that a failure prints the differing bytes.
            EXPECT_EQ(test::ToHex(*image), test::ToHex(sample.Image));
        }
}

TEST(Picture, ASizeThatLooksLikeASignatureIsStillASize) {
    // 65536 is stored as 00 00 01 00, an icon's signature.
    const std::string bitmap = "BM" + std::string(65534, 'x');
    // The bitmap is 2 + 65534 = 65536 bytes, exactly the stated size, so all of it must come back.
    EXPECT_EQ(ExtractPictureBytes(Short("TBitmap") + Int32(65536) + bitmap), bitmap);
}

TEST(Picture, NoImageIsFound) {
    const std::string cases[] = {
        "",
        Bytes("\x00"),      // a picture without a graphic
        Short("TPngImage"), // a class and nothing else
        Short("TPngImage") + "not an image",
        Short("TPng").substr(0, 3),      // cut inside the class name
        Short("1PngImage") + test::kPng, // not an identifier
        Short("TPng Image") + test::kPng,
        Short(std::string(64, 'G')) + test::kPng, // longer than a class name may be
        Short("TBitmap") + Int32(4),
        "GIF88a" + test::kGif.substr(6),
        Bytes("\xFF\xD8\x00"),
        "random garbage",
    };
    // The hex of each stored form is printed when it wrongly yields an image.
    for (const auto& stored : cases)
        EXPECT_FALSE(ExtractPictureBytes(stored)) << test::ToHex(stored);
}

TEST(Picture, StoredFormIsWhatTheGraphicClassWrites) {
    for (const auto& sample : kSamples) {
        SCOPED_TRACE(sample.Label);
        // Only the bitmap and JPEG classes write a size before the image; the others put the image
        // straight after the class.
        const bool sized = sample.Kind == TImageKind::ikBitmap || sample.Kind == TImageKind::ikJpeg;
        const std::string expected = Short(sample.GraphicClass) +
                                     (sized ? Int32(SizeOf(sample.Image)) : std::string()) +
                                     sample.Image;
        // value_or gives an empty string, so a missing result shows as a mismatch.
        EXPECT_EQ(test::ToHex(StorePicture(sample.Image).value_or("")), test::ToHex(expected));
        EXPECT_EQ(ExtractPictureBytes(expected), sample.Image);
    }
    EXPECT_EQ(ImageFileExtension(TImageKind::ikJpeg), "jpg");
    EXPECT_FALSE(StorePicture("plain text"));
    EXPECT_FALSE(StorePicture(""));
}

} // namespace
} // namespace tarn::skin
