#pragma once

#include "account/RequestFields.h"

#include <string>
#include <string_view>

namespace tarn {

// One signed account request, ready to post: its path and the signed list ("ext" in its
// sorted place, "sign" last).
struct TAccountRequest {
    std::string Path;
    TEntryList Signed;
};

// The login: password (or, in phone-code mode, the SMS code) for an account.
TAccountRequest LoginRequest(const TFieldSource& source, const std::string& account,
                             const std::string& password, std::string_view key);

// An SMS code: nType 1 for registering with a phone number, 5 for logging in.
TAccountRequest PhoneCodeRequest(const TFieldSource& source, int nType, const std::string& phone,
                                 std::string_view key);

// A password change; sCode is the old-password text of the dialog.
TAccountRequest ChangePasswdRequest(const TFieldSource& source, const std::string& sAccount,
                                    const std::string& sPasswd1, const std::string& sPasswd2,
                                    const std::string& sCode, std::string_view key);

// Binding a real name and identity-card number to the logged-in account.
TAccountRequest RealNameRequest(const TFieldSource& source, const std::string& cardName,
                                const std::string& cardId, const std::string& deviceName,
                                const std::string& equipmentNum, std::string_view key);

// Scan login kinds.
inline constexpr int kScanLoginWeChat = 1;
inline constexpr int kScanLoginQQ = 2;

// The scan-login page and query key for a kind; the result of the pending query_key.
TAccountRequest ThirdLoginUrlRequest(const TFieldSource& source, int kind, std::string_view key);
TAccountRequest ThirdLoginResultRequest(const TFieldSource& source, std::string_view key);

} // namespace tarn
