#include "platform/KeyValueStore.h"

#include "ScratchStore.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(KeyValueStore, KeepsValuesPerKeyPathAcrossInstances) {
    test::TScratchStore scratch;
    TKeyValueStore store(scratch.Location());
    EXPECT_FALSE(store.Read("\\SOFTWARE\\Quillon\\ExePath", "Path1"));

    // Values that look like the file's own syntax must come back unchanged.
    const std::string awkward = "C:\\游戏\\[client]=\nline two 100%";
    ASSERT_TRUE(store.Write("\\SOFTWARE\\Quillon\\ExePath", "Path1", awkward));
    ASSERT_TRUE(store.Write("\\SOFTWARE\\Quillon\\ExePath", "Path2", "/opt/game/"));
    ASSERT_TRUE(store.Write("\\Other", "Path1", "other"));
    ASSERT_TRUE(store.Write("\\SOFTWARE\\Quillon\\ExePath", "Path2", "/srv/game/"));

    TKeyValueStore again(scratch.Location());
    EXPECT_EQ(again.Read("\\SOFTWARE\\Quillon\\ExePath", "Path1"), awkward);
    EXPECT_EQ(again.Read("\\SOFTWARE\\Quillon\\ExePath", "Path2"), "/srv/game/");
    EXPECT_EQ(again.Read("\\Other", "Path1"), "other");
    EXPECT_FALSE(again.Read("\\Other", "Path2"));
}

} // namespace
} // namespace tarn
