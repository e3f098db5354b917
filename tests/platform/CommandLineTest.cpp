// The command line that carries a started program's arguments on Windows; the round trip
// through the system's own parser is tested on Windows.

#include "platform/ProcessStart.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(CommandLine, ArgumentsAreQuotedOnlyWhereTheParserNeedsIt) {
    const struct {
        const char* Argument;
        const char* Written;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\"", "\"\\\"\""},
        {"C:\\Games\\client.exe", "C:\\Games\\client.exe"}, // backslashes alone stay
        {"\\\\server\\share", "\\\\server\\share"},
        {"C:\\My Games\\", "\"C:\\My Games\\\\\""}, // doubled before the closing quote
        {"a\\\"b", "\"a\\\\\\\"b\""},               // backslash before a quote
        {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},     // two of them
        {"a\\\\b c", "\"a\\\\b c\""},               // not before a quote: literal
        {"游戏 目录", "\"游戏 目录\""},
        {"游戏", "游戏"},
        {"&|<>^%", "&|<>^%"}, // no shell reads the line
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsCommandLine("C:\\My Games\\client.exe", {c.Argument}),
                  std::string("\"C:\\My Games\\client.exe\" ") + c.Written)
            << c.Argument;
    EXPECT_EQ(WindowsCommandLine("C:\\a.exe", {}), "\"C:\\a.exe\"");
    EXPECT_EQ(WindowsCommandLine("C:\\a.exe", {"", "x", ""}), "\"C:\\a.exe\" \"\" x \"\"");
}

} // namespace
} // namespace tarn
