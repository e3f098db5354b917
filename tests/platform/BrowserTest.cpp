#include "platform/Browser.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {
namespace {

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
