#include "platform/Browser.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {
namespace {

TEST(Browser, OnlyAbsoluteWebAddressesWithAHostPass) {
    const struct {
        const char* Address;
        bool Web;
    } cases[] = {
        {"http://x", true},
        {"HTTP://x", true},
        {"hTtPs://host/p?q", true},
        {"https://host/p?q=1&r=%20#top", true},
        {"http://user:pw@host:8080/", true},
        {"http://[::1]:80/", true},
        {"http://127.0.0.1", true},
        {"http://服务器.example/", true},
        {"", false},
        {"http://", false},
        {"https://", false},
        {"http:///path", false},
        {"http://:80/", false},
        {"http://user@/", false},
        {"http://[]/", false},
        {"http://[::1", false},
        {"http:x", false},
        {"http:/x", false},
        {"//host/path", false},
        {"/etc/passwd", false},
        {"index.html", false},
        {"file:///etc/passwd", false},
        {"FILE://host/share", false},
        {"javascript:alert(1)", false},
        {"ftp://host/", false},
        {"mailto:a@b", false},
        {"data:text/html,<script>x</script>", false},
        {"smb://host/share", false},
        {"ssh://host/", false},
        {"httpx://host", false},
        {" http://x", false},
        {"http://x ", false},
        {"http://host/a b", false},
        {"http://host\n", false},
        {"http://host\r\nfile:///x", false},
        {"http://ho\tst", false},
        {"http://host/\x7F", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.Address), c.Web) << c.Address;
    // A NUL would cut the address short on its way to the opener.
    EXPECT_FALSE(IsWebAddress(std::string_view("http://host\0file:///x", 22)));
}

// Puts a stand-in xdg-open first on PATH that writes its arguments into a FIFO, so the test
// sees exactly what the opener received.
class OpenUrl : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ASSERT_EQ(mkfifo(FFifo.c_str(), 0600), 0);
        const std::string opener = FBin / "xdg-open";
        test::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + FFifo + "'\n");
        chmod(opener.c_str(), 0700);
        setenv("PATH", (FBin.Path().string() + ":" + FSavedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", FSavedPath.c_str(), 1); }

    // Blocks until the stand-in has written and closed the FIFO.
    std::string ReceivedArguments() {
        int fd = open(FFifo.c_str(), O_RDONLY);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        close(fd);
        return text;
    }

    test::TTempFolder FBin;
    std::string FFifo = FBin / "arguments";
    std::string FSavedPath;
};

TEST_F(OpenUrl, HandsTheAddressOverAsOneUninterpretedArgument) {
    const std::string marker = FBin / "shell-ran";
    const std::string address = "https://host/$(touch${IFS}" + marker + ");`id`|'x'\"&a=1";
    ASSERT_TRUE(IsWebAddress(address));
    ASSERT_TRUE(OpenUrlInBrowser(address));
    EXPECT_EQ(ReceivedArguments(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(OpenUrl, RefusesWhatIsNotAWebAddressWithoutStartingAnything) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "", "/bin/sh"})
        EXPECT_FALSE(OpenUrlInBrowser(address)) << address;
    // An opener started for any of them would have written its address ahead of this one.
    ASSERT_TRUE(OpenUrlInBrowser("http://host/after"));
    EXPECT_EQ(ReceivedArguments(), "http://host/after\n");
}

TEST_F(OpenUrl, FailsWhenNoOpenerIsInstalled) {
    setenv("PATH", (FBin / "empty").c_str(), 1);
    EXPECT_FALSE(OpenUrlInBrowser("http://host/"));
}

} // namespace
} // namespace tarn
