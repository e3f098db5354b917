#include "config/SkinData.h"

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

} // namespace
} // namespace tarn
