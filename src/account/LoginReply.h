#pragma once

#include "account/AccountSession.h"
#include "account/SmallInfo.h"

#include <string>
#include <vector>

namespace tarn {

// How a login continues once its reply has been taken into the session.
enum class TLoginNext {
    lnNothing,            // the session stays as it is (ready to start when user_id is set)
    lnStartGame,          // start the game with the session
    lnChooseSmallAccount, // the sub-account dialog with SmallAccounts, which starts the game
    lnRealName,           // the real-name dialog; no game start
};

struct TLoginDecision {
    TLoginNext Next = TLoginNext::lnNothing;
    std::vector<TSmallInfo> SmallAccounts;
    // Cleared from the session once Next has been carried out (the game start returned or
    // the dialog closed).
    bool ClearUserId = false;
    bool ClearSmallId = false;
};

// Takes the "data" text of a successful password or phone-code login of account into the
// session, in place of the login state before it (ClearLoginState), and says how the login
// continues. A text that is not a JSON object changes nothing.
TLoginDecision ApplyLoginReply(const std::string& account, const std::string& st,
                               TAccountSession& session);

// The same for a completed scan login.
TLoginDecision ApplyScanLoginReply(const std::string& st, TAccountSession& session);

// Takes the "data" text of a successful phone-code request of type nType into the session.
void ApplyPhoneCodeReply(int nType, const std::string& st, TAccountSession& session);

} // namespace tarn
