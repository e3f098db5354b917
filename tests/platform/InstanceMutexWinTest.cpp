// One launcher per title: the named mutex, and raising the windows of the running launcher.

#include "platform/InstanceMutex.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <random>

namespace tarn {
namespace {

// Appends a random number so each call almost surely gets a name of its own, keeping runs and
// titles apart.
std::string UniqueName(const std::string& title) {
    return "_Tarn_LOGIN_" + title + std::to_string(std::random_device{}());
}

// First is true only for the first holder of a name, and a differently named mutex is unaffected.
// Once the first holder is destroyed, the name is free again. A non-ASCII title, one with a
// backslash and an empty one are all tried.
TEST(InstanceMutex, ASecondHolderSeesTheFirstUntilItIsGone) {
    for (const std::string title : {"演示", "a\\b", ""}) {
        const std::string name = UniqueName(title);
        auto first = std::make_unique<TInstanceMutex>(name);
        EXPECT_TRUE(first->First()) << title;
        {
            TInstanceMutex second(name);
            EXPECT_FALSE(second.First()) << title;
            EXPECT_TRUE(TInstanceMutex(UniqueName(title)).First()) << "another title";
        }
        first.reset();
        EXPECT_TRUE(TInstanceMutex(name).First()) << title;
    }
}

// The window is made without WS_VISIBLE, so it starts hidden. RaiseInstanceWindows returns how
// many windows it raised, and raises only windows that MarkInstanceWindow tagged with the same
// name. With no window station the test is skipped.
TEST(InstanceMutex, OnlyTheInstancesOwnWindowsAreRaised) {
    HWND window = CreateWindowExW(0, L"STATIC", L"splash", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        GTEST_SKIP() << "no window station to make windows in";
    const std::string name = UniqueName("raise");
    EXPECT_EQ(RaiseInstanceWindows(name), 0);
    MarkInstanceWindow(window, name);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(RaiseInstanceWindows(UniqueName("other")), 0);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(RaiseInstanceWindows(name), 1);
    EXPECT_TRUE(IsWindowVisible(window));
    DestroyWindow(window);
}

} // namespace
} // namespace tarn
