#include "config/SkinData.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(SkinData, RoundTripsAndRejectsDamage) {
    std::string stream = "TPF0";
    for (int i = 0; i < 5000; ++i)
        stream += static_cast<char>(i % 251);
    const std::string stored = EncodeSkinData(stream);
    EXPECT_EQ(DecodeSkinData(stored), stream);

    EXPECT_FALSE(DecodeSkinData(stored.substr(0, stored.size() / 2)));
    std::string flipped = stored;
    flipped[20] ^= 0x55;
    EXPECT_FALSE(DecodeSkinData(flipped));
    EXPECT_FALSE(DecodeSkinData(""));
    EXPECT_FALSE(DecodeSkinData(stored, 1000)); // inflates past the bound
}

TEST(SkinData, LargeSkinsDecodeAcrossPiecesAndGrowth) {
    // Noise hardly compresses, so it spans several deciphered pieces; a run of one byte inflates
    // to far more than its stored size guesses.
    std::string noise = "TPF0";
    uint32_t state = 1;
    for (int i = 0; i < 700 * 1024; ++i) {
        state = state * 1664525u + 1013904223u;
        noise += static_cast<char>(state >> 24);
    }
    std::string run = "TPF0" + std::string(3 * 1024 * 1024, 'x');
    for (const std::string* stream : {&noise, &run}) {
        const std::string stored = EncodeSkinData(*stream);
        EXPECT_EQ(DecodeSkinData(stored), *stream) << stream->size();
        EXPECT_FALSE(DecodeSkinData(stored, stream->size() - 1)) << stream->size();
        EXPECT_FALSE(DecodeSkinData(stored.substr(0, stored.size() - 9))) << stream->size();
    }
}

} // namespace
} // namespace tarn
