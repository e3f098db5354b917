// The texts that describe the machine to the account service.

#include "platform/CodePage.h"
#include "platform/DeviceInfo.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Each version gives platform id, major, minor, a fourth field and the service pack text. The name
// is the table's word, a blank and the trimmed service pack. An empty pack therefore leaves a
// trailing blank, and an unknown version leaves two blanks. For 6.1, a fourth field of 3 picks the
// server name instead of 7. Platform 1 with minor 1 or 10 both give 98. Platform ids 0 and 1 have
// their own names, and 3 knows none.
TEST(DeviceTexts, WindowsNamesFollowTheVersionTable) {
    const struct {
        TWindowsVersion Version;
        const char* Name;
    } cases[] = {
        {{2, 6, 2, 1, ""}, "Microsoft Windows 8 "}, // the blank stays without a service pack
        {{2, 6, 1, 1, " Service Pack 1 "}, "Microsoft Windows 7 Service Pack 1"},
        {{2, 6, 1, 3, ""}, "Microsoft Windows Server 2008 R2 "},
        {{2, 6, 0, 1, ""}, "Microsoft Windows Vista "},
        {{2, 6, 0, 2, ""}, "Microsoft Windows Server 2008 "},
        {{2, 6, 3, 1, ""}, "Microsoft Windows 8.1 "},
        {{2, 10, 0, 1, ""}, "Microsoft Windows 10 "},
        {{2, 10, 0, 3, ""}, "Microsoft Windows Server 2016 "},
        {{2, 5, 1, 1, "Service Pack 3"}, "Microsoft Windows XP Service Pack 3"},
        {{2, 5, 2, 3, ""}, "Microsoft Windows 2003 "},
        {{2, 5, 0, 1, ""}, "Microsoft Windows 2000 "},
        {{2, 3, 51, 1, ""}, "Microsoft Windows NT 3.51 "},
        {{2, 4, 0, 3, ""}, "Microsoft Windows NT 4.0 "},
        {{2, 6, 10, 1, ""}, "Microsoft Windows 7 "}, // 6.10 is the number 6.1
        {{2, 6, 4, 1, ""}, "Microsoft Windows  "},   // a version the table does not know
        {{2, 11, 0, 1, ""}, "Microsoft Windows  "},
        {{1, 4, 0, 1, ""}, "Microsoft Windows 95 "},
        {{1, 4, 10, 1, ""}, "Microsoft Windows 98 "},
        {{1, 4, 1, 1, ""}, "Microsoft Windows 98 "},
        {{1, 4, 90, 1, ""}, "Microsoft Windows Me "},
        {{1, 4, 3, 1, ""}, "Microsoft Windows 9x "},
        {{0, 3, 10, 1, ""}, "Microsoft Windows 32 "},
        {{3, 6, 1, 1, ""}, "Microsoft Windows  "},
    };
    // The platform and version are streamed on failure, since the name alone may not tell which
    // case broke.
    for (const auto& c : cases)
        EXPECT_EQ(OsNameFromWindowsVersion(c.Version), c.Name)
            << c.Version.PlatformId << ' ' << c.Version.Major << '.' << c.Version.Minor;
}

// Names match without regard to case, and aliases such as GBK, gb2312, BIG5 and MS932 map to their
// code pages. A CP prefix must be followed only by digits that fit. CP0, a bare CP, CPx936, an
// overlong number, an unknown name and the empty name all give 0.
TEST(DeviceTexts, CodePageNamesMapToWindowsCodePages) {
    const struct {
        const char* Name;
        unsigned CodePage;
    } cases[] = {
        {"CP936", 936},     {"cp950", 950},         {"GBK", 936},   {"gb2312", 936},  {"BIG5", 950},
        {"SHIFT_JIS", 932}, {"WINDOWS-1252", 1252}, {"MS932", 932}, {"UTF-8", 65001}, {"CP", 0},
        {"CPx936", 0},      {"CP99999999999", 0},   {"CP0", 0},     {"KOI8-R", 0},    {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsCodePageOf(c.Name), c.CodePage) << c.Name;
}

} // namespace
} // namespace tarn
