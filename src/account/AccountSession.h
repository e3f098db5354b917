#pragma once

#include <string>

namespace tarn {

// The login state of this run. Nothing of it is ever written to disk: the account name the
// player typed is remembered by the local settings, the rest lives only in memory.
struct TAccountSession {
    std::string account;
    std::string password;
    std::string user_id; // non-empty: logged in and ready to start the game
    std::string original_user_id;
    std::string token;
    std::string ext_uid;
    std::string ext_token;
    std::string uid;
    std::string small_id;
    std::string small_username;
    std::string small_token;
    std::string code_type;
    std::string phone_token;
    std::string sessionid;
    std::string query_key;
    std::string login_credential;
    std::string credential_account;
    bool password_mode = true;
    std::string yx_extend;
    std::string domain;
    std::string alliance;
    std::string promotion_id;
    std::string promotion_type;
};

// Empties everything a login reply sets, before a reply is taken: what the reply does not set
// must be empty, or one account's ids would reach the next account's game. What the player chose
// and what the requests before the login obtained (the login mode, the phone code's session, the
// scan login's key, the typed account and password) stays.
void ClearLoginState(TAccountSession& session);

// What every account request tells the service about this machine.
struct TRequestEnvironment {
    int width = 1024;
    int height = 768;
    std::string os;
    std::string device_id;
};

} // namespace tarn
