/*
 * Tests IsWebAddress with a table: only http and https, in any letter case and with a non-empty
 * host, pass. Other schemes, relative and scheme-relative forms, empty or broken bracketed hosts,
 * and any blank, control character or DEL anywhere in the text are refused, as is an address with
 * an embedded NUL.
 */
#include "platform/Browser.h"

#include <gtest/gtest.h>
#include <string>

namespace tarn {
namespace {

TEST(WebAddress, OnlyAbsoluteWebAddressesWithAHostPass) {
    // Refusals such as a CR LF followed by a second address, a tab inside the host or a trailing
    // blank show that the whole text is checked, not just its start.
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
    // Each failing row prints its address beside the mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.Address), c.Web) << c.Address;
    // A NUL would cut the address short on its way to the opener.
    EXPECT_FALSE(IsWebAddress(std::string_view("http://host\0file:///x", 22)));
}

} // namespace
} // namespace tarn
