/*
 * Turns the JSON "data" text of login and phone-code replies into session fields and a
 * TLoginDecision. Login replies that are not JSON objects return a default decision untouched.
 * Otherwise the login state is cleared first, and then ids and tokens are filled through
 * TakeLogin. is_real picks the branch: 0 starts the game (password or phone) or opens the
 * real-name dialog (scan); any other value reads the ext object for uid, username and
 * sub-accounts.
 */
#include "account/LoginReply.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

using TJson = nlohmann::json;

// A member as text: texts as they are, numbers and flags as written, missing or null as "".
std::string TextOf(const TJson& object, const char* name) {
    // contains is checked first because const operator[] on a missing key is undefined in
    // nlohmann::json.
    if (!object.is_object() || !object.contains(name) || object[name].is_null())
        return {};
    const TJson& value = object[name];
    // Non-texts are dumped, so 12 gives "12", true gives "true", and an object gives its JSON
    // text.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool Has(const TJson& object, const char* name) {
    return object.is_object() && object.contains(name) && !object[name].is_null();
}

// "is_real": a number or a decimal text; anything else, and a missing member, counts as 0.
int64_t IsReal(const TJson& data) {
    if (!Has(data, "is_real"))
        return 0;
    const TJson& value = data["is_real"];
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number())
        return static_cast<int64_t>(value.get<double>());
    const std::string text = TextOf(data, "is_real");
    int64_t number = 0;
    // from_chars leaves number at 0 when the text does not start with a digit or '-', and stops at
    // the first non-digit. So "2x" gives 2, while "true" and "" give 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

std::optional<TJson> ParseObject(const std::string& st) {
    // With exceptions disabled, bad input parses to a discarded value, which is not an object.
    TJson json = TJson::parse(st, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

TSmallInfo SmallAccount(const TJson& entry) {
    TSmallInfo info;
    info.username = TextOf(entry, "username");
    // A present, non-null nickname is used even when it is empty; only a missing or null one falls
    // back to the username.
    info.nickname = Has(entry, "nickname") ? TextOf(entry, "nickname") : info.username;
    info.smallId = TextOf(entry, "small_id");
    // small_id is preferred over userid, and small_token over token, whenever they are non-empty.
    if (info.smallId.empty())
        info.smallId = TextOf(entry, "userid");
    info.stk = TextOf(entry, "small_token");
    if (info.stk.empty())
        info.stk = TextOf(entry, "token");
    return info;
}

void TakeLogin(const TJson& data, TAccountSession& session) {
    session.user_id = TextOf(data, "user_id");
    // The ext_ copies start out equal to the primary id and token.
    session.ext_uid = session.user_id;
    session.original_user_id = TextOf(data, "original_user_id");
    session.token = TextOf(data, "token");
    session.ext_token = session.token;
}

void TakeExtUsername(const TJson& ext, TAccountSession& session) {
    // An empty or missing username keeps the account already in the session.
    if (const std::string username = TextOf(ext, "username"); !username.empty())
        session.account = username;
}

} // namespace

TLoginDecision ApplyLoginReply(const std::string& account, const std::string& st,
                               TAccountSession& session) {
    const std::optional<TJson> data = ParseObject(st);
    if (!data)
        return {};
    ClearLoginState(session);
    // ClearLoginState keeps the typed account, but it is overwritten with the account this reply
    // belongs to.
    session.account = account;
    TakeLogin(*data, session);
    session.login_credential = TextOf(*data, "login_credential");
    // The credential is tied to this account; CheckReply clears both when a later refusal arrives.
    if (!session.login_credential.empty())
        session.credential_account = account;

    const bool hasExt = Has(*data, "ext") && (*data)["ext"].is_object();
    const TJson ext = hasExt ? (*data)["ext"] : TJson::object();
    const bool hasList = ext.contains("small_list") && ext["small_list"].is_array();
    TLoginDecision decision;
    // With is_real 0, only the first sub-account is taken, and both ids are marked for clearing
    // once the game start returns.
    if (IsReal(*data) == 0) {
        if (hasExt) {
            if (hasList && !ext["small_list"].empty()) {
                const TJson& first = ext["small_list"][0];
                session.small_id = TextOf(first, "small_id");
                session.small_username = TextOf(first, "username");
            }
            TakeExtUsername(ext, session);
        }
        decision.Next = TLoginNext::lnStartGame;
        decision.ClearUserId = true;
        decision.ClearSmallId = true;
        return decision;
    }
    // A non-zero is_real without an ext object returns lnNothing, keeping the ids just taken.
    if (!hasExt)
        return decision;
    session.uid = TextOf(ext, "uid");
    TakeExtUsername(ext, session);
    // A small_list array, even an empty one, leads to the chooser; without it Next stays
    // lnNothing.
    if (hasList) {
        decision.Next = TLoginNext::lnChooseSmallAccount;
        for (const TJson& entry : ext["small_list"])
            decision.SmallAccounts.push_back(SmallAccount(entry));
    }
    decision.ClearUserId = true;
    return decision;
}

TLoginDecision ApplyScanLoginReply(const std::string& st, TAccountSession& session) {
    const std::optional<TJson> data = ParseObject(st);
    if (!data)
        return {};
    ClearLoginState(session);
    TakeLogin(*data, session);
    TLoginDecision decision;
    // A scan login with is_real 0 goes to the real-name dialog instead of starting the game.
    if (IsReal(*data) == 0) {
        decision.Next = TLoginNext::lnRealName;
        decision.ClearUserId = true;
        decision.ClearSmallId = true;
        return decision;
    }
    if (!Has(*data, "ext") || !(*data)["ext"].is_object())
        return decision;
    const TJson& ext = (*data)["ext"];
    session.uid = TextOf(ext, "uid");
    TakeExtUsername(ext, session);
    // The scan reply names the sub-account directly in ext, not through small_list.
    session.small_id = TextOf(ext, "small_id");
    decision.Next = TLoginNext::lnStartGame;
    return decision;
}

void ApplyPhoneCodeReply(int nType, const std::string& st, TAccountSession& session) {
    const std::optional<TJson> data = ParseObject(st);
    // A reply that is not an object still empties sessionid and phone_token, since both are then
    // read from an empty object.
    const TJson object = data ? *data : TJson::object();
    // code_type is replaced only for a type-5 request whose reply contains it; a null value
    // becomes empty.
    if (nType == 5 && object.contains("code_type"))
        session.code_type = TextOf(object, "code_type");
    session.sessionid = TextOf(object, "sessionid");
    session.phone_token = TextOf(object, "token");
}

} // namespace tarn
