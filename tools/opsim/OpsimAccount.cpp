/*
 * Simulates the account service for the launcher. ReadOpsimAccounts checks a JSON section and
 * turns it into a spec of users, a scan-login user and per-path failures. TOpsimAccount registers
 * POST handlers for the six service paths and a GET /scan page on an httplib server, and Answer
 * serves each request under one mutex that guards the spec, the phone codes and the scan-poll
 * counters. A configured failure is applied first, then the form's sign and ext block are checked,
 * then the path's own logic runs. The handlers capture this, so the object must outlive the
 * server's use of them; Stop, also run by the destructor, wakes any handler waiting out a slow
 * reply.
 */
#include "OpsimAccount.h"

#include "OpsimOutput.h"
#include "account/RequestSigning.h"
#include "config/TarnSettings.h"
#include "text/Hex.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <random>

namespace tarn {
namespace {

using TJson = nlohmann::ordered_json;

constexpr char kJsonType[] = "application/json; charset=utf-8";
// Served with a normal status for the "html" failure, so the launcher gets a page where it expects
// JSON.
constexpr char kMaintenancePage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>维护中</title></head>\n"
    "<body><h1>服务器维护中</h1></body></html>\n";
// The page that third_login_url points to; nothing on it takes part in completing the login.
constexpr char kScanPage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>扫码登录</title></head>\n"
    "<body><h1>扫码登录（演示）</h1><p>无需扫码：启动器再查询几次后即登录完成。</p></body>"
    "</html>\n";

// The POST paths that are registered, and the only keys accepted under "paths".
const char* const kPaths[] = {
    "/v1/login",     "/v1/phone_code",          "/v1/edit_user",
    "/v1/bind_name", "/v1/get_third_login_url", "/v1/get_third_login_result"};
// Every one of these must be present in the decoded ext object, or the request is refused.
const char* const kCommonBlock[] = {
    "sdk_app_id", "sdk_app_key", "sdk_channel",  "width",         "height",
    "os",         "device_id",   "model",        "sdk_ver",       "app_ver",
    "domain",     "alliance",    "promotion_id", "promotion_type"};

struct TEntry {
    std::string Name, Value;
};

// Splits on '&' and each pair at its first '=', and URL-decodes both sides with '+' read as a
// space. Order and duplicates are kept, and a pair without '=' gets an empty value. An empty body
// gives no entries, but a trailing '&' adds an empty last entry: "a=1&" yields ("a","1") and
// ("",""), which later fails the sign check.
std::vector<TEntry> ParseForm(const std::string& body) {
    std::vector<TEntry> entries;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        entries.push_back({httplib::detail::decode_url(pair.substr(0, equals), true),
                           equals == std::string::npos
                               ? ""
                               : httplib::detail::decode_url(pair.substr(equals + 1), true)});
        start = end + 1;
    }
    return entries;
}

// The first entry with the name wins; a missing name gives an empty string, which callers cannot
// tell from an empty value.
std::string ValueOf(const std::vector<TEntry>& entries, const std::string& name) {
    for (const TEntry& entry : entries)
        if (entry.Name == name)
            return entry.Value;
    return {};
}

// A missing member or one that is not a string gives an empty string.
std::string Text(const TJson& object, const char* name) {
    return object.contains(name) && object[name].is_string() ? object[name].get<std::string>() : "";
}

void Reply(httplib::Response& response, const TJson& json) {
    response.set_content(json.dump(), kJsonType);
}

// A refusal is a JSON reply with only "msg" and no "data" member.
void Refuse(httplib::Response& response, const std::string& message) {
    Reply(response, TJson{{"msg", message}});
}

} // namespace

struct TOpsimAccount::TState {
    TOpsimAccountSpec Spec;
    std::mutex Lock; // guards everything below, and the stop signal
    std::condition_variable StopSignal;
    bool Stopping = false;
    // Seeded once per account and used for tokens, phone codes and query keys.
    std::mt19937_64 Random{std::random_device{}()};
    std::map<std::string, std::string> Codes; // phone → last code sent
    std::map<std::string, int> ScanPolls;     // query key → result queries so far

    // Gives length lowercase or uppercase hex digits as HexDigit makes them, one draw per digit.
    std::string RandomHex(size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += HexDigit(static_cast<unsigned>(Random() % 16));
        return text;
    }

    // Matches the username, or the phone when the user has one, so either can be used as a login
    // name; the first match in spec order wins. Read usernames are never empty and empty phones
    // are skipped, so an empty name finds nobody.
    TOpsimAccountUser* User(const std::string& name) {
        for (TOpsimAccountUser& user : Spec.Users)
            if (user.Username == name || (!user.Phone.empty() && user.Phone == name))
                return &user;
        return nullptr;
    }
};

// Stops at the first problem and returns nullopt, with why naming where it was, such as
// "accounts.users[2]: needs a \"username\" text".
std::optional<TOpsimAccountSpec> ReadOpsimAccounts(const TJson& section, std::string& why) {
    TOpsimAccountSpec spec;
    auto fail = [&why](const std::string& reason) {
        why = "accounts" + reason;
        return std::nullopt;
    };
    if (!section.is_object())
        return fail(": must be a JSON object");
    // Any other top-level key is rejected, not ignored.
    for (const auto& [key, value] : section.items())
        if (key != "users" && key != "scanLogin" && key != "paths")
            return fail(": unknown entry \"" + key + "\"");
    const TJson users = section.value("users", TJson::array());
    if (!users.is_array())
        return fail(".users: must be an array");
    for (size_t i = 0; i < users.size(); ++i) {
        const TJson& entry = users[i];
        const std::string where = ".users[" + std::to_string(i) + "]";
        if (!entry.is_object() || Text(entry, "username").empty())
            return fail(where + ": needs a \"username\" text");
        TOpsimAccountUser user;
        user.Username = Text(entry, "username");
        user.Password = Text(entry, "password");
        user.Phone = Text(entry, "phone");
        user.UserId = Text(entry, "userId");
        // The default id comes from the position, so the third user (i = 2) becomes "10003".
        if (user.UserId.empty())
            user.UserId = std::to_string(10001 + i);
        if (entry.contains("isReal")) {
            if (!entry["isReal"].is_number_integer())
                return fail(where + ".isReal: must be a whole number");
            user.IsReal = entry["isReal"].get<int>();
        }
        if (entry.contains("ext")) {
            if (!entry["ext"].is_boolean())
                return fail(where + ".ext: must be true or false");
            user.WithExt = entry["ext"].get<bool>();
        }
        if (entry.contains("smallList")) {
            if (!entry["smallList"].is_array())
                return fail(where + ".smallList: must be an array of sub-accounts");
            // Kept as given; loginData reads it later.
            user.SmallList = entry["smallList"];
        }
        spec.Users.push_back(std::move(user));
    }
    if (section.contains("scanLogin")) {
        const TJson& scan = section["scanLogin"];
        if (!scan.is_object() || Text(scan, "username").empty())
            return fail(".scanLogin: needs a \"username\" text");
        spec.ScanUser = Text(scan, "username");
        if (scan.contains("afterPolls")) {
            // Zero or a negative count is rejected; without afterPolls the spec's own default
            // stays.
            if (!scan["afterPolls"].is_number_integer() || scan["afterPolls"].get<int>() < 1)
                return fail(".scanLogin.afterPolls: must be a whole number from 1");
            spec.ScanAfterPolls = scan["afterPolls"].get<int>();
        }
    }
    const TJson paths = section.value("paths", TJson::object());
    if (!paths.is_object())
        return fail(".paths: must be a JSON object of paths");
    for (const auto& [path, entry] : paths.items()) {
        const std::string where = ".paths[\"" + path + "\"]";
        if (std::find(std::begin(kPaths), std::end(kPaths), path) == std::end(kPaths))
            return fail(where + ": not an account service path");
        static const std::map<std::string, TOpsimAccountFailure> kFailures = {
            {"down", TOpsimAccountFailure::Down},     {"500", TOpsimAccountFailure::Status500},
            {"html", TOpsimAccountFailure::Html},     {"empty", TOpsimAccountFailure::Empty},
            {"slow", TOpsimAccountFailure::Slow},     {"noData", TOpsimAccountFailure::NoData},
            {"refuse", TOpsimAccountFailure::Refuse}, {"noUserId", TOpsimAccountFailure::NoUserId}};
        // A non-object entry, or a missing or unknown "failure", is rejected, so a configured path
        // always carries one of these eight failures.
        const auto failure = kFailures.find(entry.is_object() ? Text(entry, "failure") : "");
        if (failure == kFailures.end())
            return fail(where + ".failure: must be \"down\", \"500\", \"html\", \"empty\", "
                                "\"slow\", \"noData\", \"refuse\" or \"noUserId\"");
        TOpsimAccountPath answer;
        answer.Failure = failure->second;
        answer.Message = Text(entry, "msg");
        // Accepted for any failure, but only the "slow" case waits for it.
        if (entry.contains("delayMs")) {
            if (!entry["delayMs"].is_number_integer() || entry["delayMs"].get<int>() < 0 ||
                entry["delayMs"].get<int>() > 60000)
                return fail(where + ".delayMs: must be a whole number from 0 to 60000");
            answer.DelayMs = entry["delayMs"].get<int>();
        }
        spec.Paths[path] = answer;
    }
    return spec;
}

TOpsimAccount::TOpsimAccount(TOpsimAccountSpec spec) : FState(std::make_unique<TState>()) {
    FState->Spec = std::move(spec);
}

// Wakes any handler still waiting out a slow reply before the state is freed.
TOpsimAccount::~TOpsimAccount() {
    Stop();
}

void TOpsimAccount::Register(httplib::Server& server) {
    for (const char* path : kPaths)
        server.Post(path, [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        });
    server.Get("/scan", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kScanPage, "text/html; charset=utf-8");
    });
}

// Stopping is set under the lock before notifying, so a handler either sees it in its wait
// predicate or is already waiting and gets the signal. It is never reset, so every later slow
// reply returns at once.
void TOpsimAccount::Stop() {
    {
        std::lock_guard lock(FState->Lock);
        FState->Stopping = true;
    }
    FState->StopSignal.notify_all();
}

void TOpsimAccount::Answer(const httplib::Request& request, httplib::Response& response) {
    TState& state = *FState;
    // Held for the whole answer. wait_for releases it while a slow reply waits, so other requests
    // are served meanwhile.
    std::unique_lock lock(state.Lock);
    const auto configured = state.Spec.Paths.find(request.path);
    if (configured != state.Spec.Paths.end()) {
        const TOpsimAccountPath& answer = configured->second;
        switch (answer.Failure) {
        // Only a status, with no body.
        case TOpsimAccountFailure::Down:
            response.status = 503;
            return;
        case TOpsimAccountFailure::Status500:
            response.status = 500;
            response.set_content("internal error", "text/plain");
            return;
        case TOpsimAccountFailure::Html:
            response.set_content(kMaintenancePage, "text/html; charset=utf-8");
            return;
        case TOpsimAccountFailure::Empty:
            response.set_content("", kJsonType);
            return;
        case TOpsimAccountFailure::NoData:
            Reply(response, TJson{{"msg", "操作成功"}});
            return;
        case TOpsimAccountFailure::Refuse:
            Refuse(response, answer.Message);
            return;
        // After the delay, or once Stopping is set, the request goes on to the normal handling.
        case TOpsimAccountFailure::Slow:
            state.StopSignal.wait_for(lock, std::chrono::milliseconds(answer.DelayMs),
                                      [&state] { return state.Stopping; });
            break;
        case TOpsimAccountFailure::NoUserId: // served, less its user id
        case TOpsimAccountFailure::None:
            break;
        }
    }

    // The signature: the fields before "sign", sorted and signed as the launcher does.
    std::vector<TEntry> entries = ParseForm(request.body);
    // The last field must be named "sign", so a field after the sign or a trailing '&' is refused.
    if (entries.empty() || entries.back().Name != "sign") {
        PrintOpsimLine("account " + request.path + ": refused, no sign");
        return Refuse(response, "签名错误：缺少签名");
    }
    TEntryList unsigned_;
    // Every field but the last, as name=value in the order received.
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        unsigned_.push_back(entries[i].Name + "=" + entries[i].Value);
    SignParameters(unsigned_, settings::kAccountSignKey);
    // SignParameters leaves the sign entry last, and it must match the received value exactly.
    if (unsigned_.back() != "sign=" + entries.back().Value) {
        PrintOpsimLine("account " + request.path + ": refused, bad sign");
        return Refuse(response, "签名错误");
    }
    const std::optional<std::string> extText = DecodeExtension(ValueOf(entries, "ext"));
    // A missing, undecodable or non-JSON ext parses with exceptions off into a value that is not
    // an object, which is refused below.
    const TJson ext = extText ? TJson::parse(*extText, nullptr, false) : TJson();
    bool extComplete = ext.is_object();
    for (const char* name : kCommonBlock)
        extComplete = extComplete && ext.contains(name);
    if (!extComplete) {
        PrintOpsimLine("account " + request.path + ": refused, ext incomplete");
        return Refuse(response, "参数错误：ext");
    }

    const bool withoutUserId = configured != state.Spec.Paths.end() &&
                               configured->second.Failure == TOpsimAccountFailure::NoUserId;
    // Each call draws a fresh 32-digit token. A scan login gets only the first sub-account's
    // small_id, or an empty one if the list is empty; a normal login gets the whole small_list.
    const auto loginData = [&state, withoutUserId](const TOpsimAccountUser& user, bool scan) {
        TJson data = {{"is_real", user.IsReal},
                      {"user_id", user.UserId},
                      {"original_user_id", user.UserId},
                      {"token", state.RandomHex(32)},
                      {"real_url", ""}};
        if (withoutUserId)
            data.erase("user_id");
        if (!user.WithExt)
            return data;
        TJson userExt = {{"uid", "u" + user.UserId}, {"username", user.Username}};
        if (scan)
            userExt["small_id"] = user.SmallList.is_array() && !user.SmallList.empty()
                                      ? Text(user.SmallList[0], "small_id")
                                      : "";
        else if (user.SmallList.is_array())
            userExt["small_list"] = user.SmallList;
        data["ext"] = userExt;
        return data;
    };

    if (request.path == "/v1/login") {
        const std::string name = ValueOf(entries, "username");
        const std::string password = ValueOf(entries, "password");
        TOpsimAccountUser* user = state.User(name);
        if (!user) {
            PrintOpsimLine("account login " + name + ": no such account");
            return Refuse(response, "账号不存在");
        }
        // With event "phone", the password must be the last code sent. Codes are kept under the
        // phone, so the name given must be the phone, which User also matches.
        const bool byPhone = Text(ext, "event") == "phone";
        // count is checked first so that operator[] never inserts an empty code.
        const bool accepted = byPhone ? state.Codes.count(name) && state.Codes[name] == password
                                      : user->Password == password;
        PrintOpsimLine("account login " + name + (byPhone ? " by phone code: " : ": ") +
                       (accepted ? "ok" : "refused"));
        if (!accepted)
            return Refuse(response, byPhone ? "验证码错误" : "密码错误");
        // A code works once: it is erased after success but kept after a wrong guess.
        if (byPhone)
            state.Codes.erase(name);
        return Reply(response, TJson{{"msg", "登录成功"}, {"data", loginData(*user, false)}});
    }
    if (request.path == "/v1/phone_code") {
        const std::string phone = Text(ext, "phone");
        if (phone.empty())
            return Refuse(response, "手机号不能为空");
        // A six-digit code from 100000 to 999999; a new request replaces the previous code for
        // that phone.
        const std::string code = std::to_string(100000 + state.Random() % 900000);
        state.Codes[phone] = code;
        PrintOpsimLine("account phone code for " + phone + ": " + code);
        return Reply(response, TJson{{"msg", "发送成功"},
                                     {"data",
                                      {{"code_type", Text(ext, "code_type")},
                                       {"sessionid", state.RandomHex(16)},
                                       {"token", state.RandomHex(32)}}}});
    }
    if (request.path == "/v1/edit_user") {
        const std::string name = ValueOf(entries, "username");
        TOpsimAccountUser* user = state.User(name);
        if (!user)
            return Refuse(response, "账号不存在");
        const std::string newPassword = Text(ext, "password");
        std::string refusal;
        // ext "code" carries the old password, checked before the new one and its repeat.
        if (Text(ext, "code") != user->Password)
            refusal = "原密码错误";
        else if (newPassword.empty())
            refusal = "新密码不能为空";
        else if (newPassword != Text(ext, "repassword"))
            refusal = "两次输入的密码不一致";
        PrintOpsimLine("account password change " + name + ": " +
                       (refusal.empty() ? "ok" : "refused"));
        if (!refusal.empty())
            return Refuse(response, refusal);
        // The change lives in the spec in memory until the account object is destroyed.
        user->Password = newPassword;
        return Reply(response, TJson{{"msg", "修改成功"}, {"data", TJson::object()}});
    }
    if (request.path == "/v1/bind_name") {
        // The user is found by the "userid" form field, not by name or phone.
        const std::string userId = ValueOf(entries, "userid");
        const auto user = std::find_if(state.Spec.Users.begin(), state.Spec.Users.end(),
                                       [&userId](const auto& u) { return u.UserId == userId; });
        if (user == state.Spec.Users.end())
            return Refuse(response, "用户不存在");
        if (ValueOf(entries, "truename").empty() || ValueOf(entries, "id_card").empty())
            return Refuse(response, "姓名和身份证号不能为空");
        user->IsReal = 1;
        PrintOpsimLine("account real name bound for " + user->Username);
        return Reply(response, TJson{{"msg", "认证成功"}, {"data", TJson::object()}});
    }
    if (request.path == "/v1/get_third_login_url") {
        const std::string kind = ValueOf(entries, "third_login_type");
        if (kind != "weixin" && kind != "qq")
            return Refuse(response, "不支持的登录方式");
        // A fresh key, whose poll counter starts at 0.
        const std::string key = state.RandomHex(16);
        state.ScanPolls[key] = 0;
        PrintOpsimLine("account scan login (" + kind + ") started");
        return Reply(response,
                     TJson{{"msg", "获取成功"},
                           {"data",
                            {{"query_key", key},
                             {"third_login_url", "http://" + request.get_header_value("Host") +
                                                     "/scan?key=" + key}}}});
    }
    // "/v1/get_third_login_result"
    const auto polls = state.ScanPolls.find(ValueOf(entries, "query_key"));
    // An unknown key or one already spent.
    if (polls == state.ScanPolls.end())
        return Refuse(response, "二维码已失效");
    // With ScanAfterPolls 3, the first and second polls are refused as waiting and the third
    // completes.
    if (++polls->second < state.Spec.ScanAfterPolls)
        return Refuse(response, "等待扫码");
    TOpsimAccountUser* user = state.User(state.Spec.ScanUser);
    // Without a matching scan user the key is kept, so every later poll is refused the same way.
    if (!user)
        return Refuse(response, "账号不存在");
    // A completed key is spent, as the service does, so later polls are refused quietly.
    state.ScanPolls.erase(polls);
    PrintOpsimLine("account scan login completed for " + user->Username);
    Reply(response, TJson{{"msg", "登录成功"}, {"data", loginData(*user, true)}});
}

} // namespace tarn
