#include "platform/KeyValueStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(KeyValueStore, KeepsValuesPerKeyPathAcrossInstances) {
    test::TTempFolder folder;
    const std::string file = folder / "registry.ini";
    TKeyValueStore store(file);
    EXPECT_FALSE(store.Read("\\SOFTWARE\\Quillon\\ExePath", "Path1"));

    // Values that look like the file's own syntax must come back unchanged.
    const std::string awkward = "C:\\游戏\\[client]=\nline two 100%";
    ASSERT_TRUE(store.Write("\\SOFTWARE\\Quillon\\ExePath", "Path1", awkward));
    ASSERT_TRUE(store.Write("\\SOFTWARE\\Quillon\\ExePath", "Path2", "/opt/game/"));
    ASSERT_TRUE(store.Write("\\Other", "Path1", "other"));
    ASSERT_TRUE(store.Write("\\SOFTWARE\\Quillon\\ExePath", "Path2", "/srv/game/"));

    TKeyValueStore again(file);
    EXPECT_EQ(again.Read("\\SOFTWARE\\Quillon\\ExePath", "Path1"), awkward);
    EXPECT_EQ(again.Read("\\SOFTWARE\\Quillon\\ExePath", "Path2"), "/srv/game/");
    EXPECT_EQ(again.Read("\\Other", "Path1"), "other");
    EXPECT_FALSE(again.Read("\\Other", "Path2"));
}

} // namespace
} // namespace tarn
