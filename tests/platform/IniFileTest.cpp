/*
 * Tests TIniFile reads, typed conversions, and writes that stay in memory until Save rewrites the
 * file. The fixture writes exact text to settings.ini in a temporary folder and builds a TIniFile
 * on it, so each test starts from known bytes.
 */
#include "platform/IniFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarn {
namespace {

class IniFile : public ::testing::Test {
protected:
    // The file is written before construction so the new object reads this content.
    TIniFile Load(std::string_view content) {
        test::WriteFile(FPath, content);
        return TIniFile(FPath);
    }
    test::TTempFolder FFolder;
    const std::string FPath = FFolder / "settings.ini";
};

// A leading UTF-8 byte order mark is skipped, and section names, keys and values are trimmed.
// Names match without case, and lines starting with a semicolon are ignored. For duplicate keys
// (SID before sid) and duplicate sections, the first one wins. A line without an equals sign is no
// key. A value is everything after the first equals sign, semicolons included. LF and CR LF
// endings both work.
TEST_F(IniFile, ReadsLikeThePrivateProfileFunctions) {
    const TIniFile ini = Load("\xEF\xBB\xBF[Client]\r\n"
                              "  Account =  玩家 一号  \r\n"
                              ";SID=5\r\n"
                              "SID=7\r\n"
                              "Empty=\r\n"
                              "NoEquals\r\n"
                              "Value=a=b ; not a comment\r\n"
                              "sid=9\r\n"
                              "[ 客户端 ]\n"
                              "默认账号=老账号\n"
                              "[client]\n"
                              "Account=the first section of a name wins\n"
                              "[Other]\n"
                              "Account=other");
    const struct {
        const char* Section;
        const char* Key;
        const char* Expected;
    } cases[] = {
        {"Client", "Account", "玩家 一号"},
        {"CLIENT", "account", "玩家 一号"},
        {"Client", "SID", "7"},
        {"Client", "Empty", ""},
        {"Client", "NoEquals", "<default>"},
        {"Client", "Value", "a=b ; not a comment"},
        {"客户端", "默认账号", "老账号"},
        {"Other", "Account", "other"},
        {"Other", "SID", "<default>"},
        {"Missing", "Account", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"), c.Expected)
            << c.Section << "/" << c.Key;
}

// ReadInteger takes blanks, an optional sign and leading decimal digits, ignoring any trailing
// text. With no digits or a number too big for int, it returns the default. ReadBool is false only
// when that number is 0, so 0x10 reads as 0 and false, while unreadable text keeps the default.
TEST_F(IniFile, NumbersAndSwitchesTakeTheLeadingDecimalNumber) {
    const struct {
        const char* Value;
        int Integer; // with default 42
        bool Switch; // with default true
    } cases[] = {
        {"12", 12, true},          {" -3 ", -3, true}, {"+5", 5, true},   {"12abc", 12, true},
        {"0", 0, false},           {"0x10", 0, false}, {"abc", 42, true}, {"", 42, true},
        {"99999999999", 42, true}, {"-", 42, true},
    };
    std::string content = "[S]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        content += "K" + std::to_string(i) + "=" + cases[i].Value + "\n";
    const TIniFile ini = Load(content);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "K" + std::to_string(i);
        EXPECT_EQ(ini.ReadInteger("S", key, 42), cases[i].Integer) << cases[i].Value;
        EXPECT_EQ(ini.ReadBool("S", key, true), cases[i].Switch) << cases[i].Value;
    }
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 42), 42);
    EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
}

// An existing key is rewritten in place using the caller's spelling of its name. A new key goes
// after its section's last key, before the blank line. A new section is appended after a blank
// line. Each CR and LF in a value becomes a blank, so the value cannot open a section or key.
// Booleans are written as 1 or 0.
TEST_F(IniFile, WritesChangeOnlyTheirOwnLine) {
    TIniFile ini = Load("; kept\n"
                        "[客户端]\n"
                        "默认账号=老账号\n"
                        "\n"
                        "[Client]\n"
                        "account=old\n"
                        "SID=1\n"
                        "\n"
                        "[Tail]\n"
                        "x=1\n");
    ini.WriteString("Client", "Account", "新");
    ini.WriteBool("Client", "FullScreen", true);
    ini.WriteInteger("New", "Key", -5);
    ini.WriteString("Tail", "Note", "a\n[Client]\r\nAccount=evil");
    EXPECT_EQ(test::ReadFile(FPath).find("新"), std::string::npos) << "written before Save";

    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(test::ReadFile(FPath), "; kept\n"
                                     "[客户端]\n"
                                     "默认账号=老账号\n"
                                     "\n"
                                     "[Client]\n"
                                     "Account=新\n"
                                     "SID=1\n"
                                     "FullScreen=1\n"
                                     "\n"
                                     "[Tail]\n"
                                     "x=1\n"
                                     "Note=a [Client]  Account=evil\n"
                                     "\n"
                                     "[New]\n"
                                     "Key=-5\n");
    const TIniFile again(FPath);
    EXPECT_EQ(again.ReadString("Client", "Account", ""), "新");
    EXPECT_EQ(again.ReadInteger("New", "Key", 0), -5);
}

// On a missing file, reads give defaults, and Save creates the file holding only what was written,
// with mode 0600. A folder that does not exist makes Save fail with a reason filled in.
TEST_F(IniFile, SaveCreatesAPrivateFileOrFailsWithAReason) {
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadString("Client", "Account", "none"), "none");
    ini.WriteBool("Client", "WaitVBlank", false);
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(test::ReadFile(FPath), "[Client]\nWaitVBlank=0\n");
    struct stat info {};
    ASSERT_EQ(stat(FPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    TIniFile nowhere(FFolder / "no/such/folder/settings.ini");
    nowhere.WriteString("Client", "Account", "x");
    std::string why;
    EXPECT_FALSE(nowhere.Save(&why));
    EXPECT_FALSE(why.empty());
}

} // namespace
} // namespace tarn
