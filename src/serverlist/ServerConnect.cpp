/*
 * Keeps the gate endpoints resolved during a run in a list that only grows, and tests a text for a
 * dotted IPv4 address. AddDomain appends without looking for an existing host, so when a host is
 * added twice, GetServer (which scans in insertion order) finds the first.
 */
#include "serverlist/ServerConnect.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tarn {

TServerConnectInfo& TServerConnectList::AddDomain(const std::string& domain) {
    // Each endpoint sits behind its own unique_ptr, so the reference handed back stays valid as
    // the vector grows.
    FList.push_back(std::make_unique<TServerConnectInfo>());
    FList.back()->FDomain = domain;
    return *FList.back();
}

TServerConnectInfo* TServerConnectList::GetServer(const std::string& address) {
    for (auto& info : FList)
        if (info->FDomain == address || info->FIP == address)
            return info.get();
    return nullptr;
}

bool IsIPv4Text(const std::string& text) {
    static const char kPattern[] = R"(((?:(?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))\.){3})"
                                   R"((?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))))";
    struct TCompiled {
        pcre2_code* Code;
        TCompiled() {
            int error = 0;
            PCRE2_SIZE offset = 0;
            Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, 0,
                                 &error, &offset, nullptr);
        }
        ~TCompiled() { pcre2_code_free(Code); }
    };
    // The pattern is compiled once, on the first call. A failed compile leaves Code null, and
    // every call then answers false.
    static const TCompiled compiled;
    if (!compiled.Code)
        return false;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(compiled.Code, nullptr);
    const int rc = pcre2_match(compiled.Code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                               text.size(), 0, 0, match, nullptr);
    pcre2_match_data_free(match);
    // pcre2_match answers a negative code both for no match and for a matching error, so either
    // one counts as no address.
    return rc >= 0;
}

} // namespace tarn
