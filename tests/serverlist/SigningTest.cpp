#include "serverlist/Signing.h"

#include "config/TarnSettings.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(SignDigest, CountsEveryNonAsciiUtf16UnitAsQuestionMark) {
    const struct {
        const char* Text;
        const char* Digest; // of the text as the services hash it
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"a\xE4\xB8\xAD"
         "b",
         "0166d849f21a9d699d896ea2a79a375f"},                     // "a中b" as "a?b"
        {"\xC3\xA9", "d1457b72c3fb323a2671125aef3eab5d"},         // two UTF-8 bytes, one unit
        {"\xF0\x9F\x98\x80", "ea03fcb8c47822bce772cf6c07d0ebbb"}, // a surrogate pair: "??"
        {"\xFF", "d1457b72c3fb323a2671125aef3eab5d"},             // malformed: one "?"
        {"a?b", "0166d849f21a9d699d896ea2a79a375f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignDigest(c.Text), c.Digest) << c.Text;
}

// The signature a service expects for a data value at time t.
std::string ListSign(const std::string& data, int64_t t) {
    return SignDigest("data=" + data + "&key=" + settings::kListSignKey +
                      "&time=" + std::to_string(t));
}

TEST(SignedListAddress, SignsThePathLessTheServiceAndMainPaths) {
    const int64_t t = 1700000000;
    const struct {
        const char* Address;
        const char* ServicePath;
        const char* Data;
    } cases[] = {
        {"http://lists.example:8080/gsl/main/abc/gsl/auth/mod_list_auth", kModListServicePath,
         "abc"},
        {"http://lists.example/gsl/main/abc/gsl/auth/server_list_auth", kServerListServicePath,
         "abc"},
        // The query and fragment are not part of the path, but stay in the address.
        {"http://lists.example/gsl/main/abc/gsl/auth/mod_list_auth?x=1/gsl/main/#part",
         kModListServicePath, "abc"},
        {"https://lists.example/gsl/auth/server_list_auth", kServerListServicePath, ""},
        {"http://lists.example:81", kModListServicePath, ""},
        {"http://lists.example?next=/gsl/main/x", kModListServicePath, ""},
        // Only the first occurrence of each goes, and case matters.
        {"http://h/gsl/auth/mod_list_auth/gsl/auth/mod_list_auth", kModListServicePath,
         "/gsl/auth/mod_list_auth"},
        {"http://h/gsl/main/gsl/main/x", kModListServicePath, "gsl/main/x"},
        {"http://h/GSL/main/x/gsl/auth/MOD_LIST_AUTH", kModListServicePath,
         "/GSL/main/x/gsl/auth/MOD_LIST_AUTH"},
        // The service path comes out first, which may join a main path together.
        {"http://h/gsl/ma/gsl/auth/mod_list_authin/x", kModListServicePath, "x"},
        // A path signed for the other service keeps that service's path.
        {"http://h/gsl/main/abc/gsl/auth/server_list_auth", kModListServicePath,
         "abc/gsl/auth/server_list_auth"},
        {"http://user@h:1/gsl/main/a%20b", kModListServicePath, "a%20b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignedListAddress(c.Address, c.ServicePath, t),
                  std::string(c.Address) + "?time=1700000000&sign=" + ListSign(c.Data, t))
            << c.Address;
    }
}

TEST(SignedListAddress, TimeIsWrittenAsDecimalText) {
    for (int64_t t : {int64_t{0}, int64_t{-28800}, int64_t{4102444800}}) {
        EXPECT_EQ(SignedListAddress("http://h/gsl/main/m", kModListServicePath, t),
                  "http://h/gsl/main/m?time=" + std::to_string(t) + "&sign=" + ListSign("m", t));
    }
}

TEST(GatewayQueryAddress, SignsKeyAndTimeAndNamesTheGatewayType) {
    const std::string sign =
        SignDigest(std::string("key=") + settings::kListSignKey + "&time=1700000000");
    EXPECT_EQ(GatewayQueryAddress("http://gw.example/list", 1700000000),
              "http://gw.example/list?time=1700000000&sign=" + sign + "&type=getaway");
}

} // namespace
} // namespace tarn
