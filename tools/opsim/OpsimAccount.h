#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace tarn {

// The account service of a scenario (its "accounts" entry; docs/opsim.md).

struct TOpsimAccountUser {
    std::string Username;
    std::string Password;
    std::string Phone;  // the number a phone-code login names instead of the account
    std::string UserId; // "user_id" of its logins
    int IsReal = 0; // 0 lets the login start the game
    bool WithExt = true;              // whether login replies carry "ext"
    nlohmann::ordered_json SmallList; // the sub-accounts as sent; null: no "small_list"
};

// How one path answers instead of serving the request.
enum class TOpsimAccountFailure {
    None,
    Down,
    Status500,
    Html,
    Empty,
    Slow,
    NoData,
    Refuse,
    NoUserId
};

struct TOpsimAccountPath {
    TOpsimAccountFailure Failure = TOpsimAccountFailure::None;
    int DelayMs = 3000;  // of "slow"
    std::string Message; // of "refuse"
};

struct TOpsimAccountSpec {
    std::vector<TOpsimAccountUser> Users;
    std::string ScanUser;   // who a scan login logs in as
    int ScanAfterPolls = 2; // result queries before the scan login completes
    std::map<std::string, TOpsimAccountPath> Paths;
};

// Reads the "accounts" entry; nullopt with the reason when it is wrong.
std::optional<TOpsimAccountSpec> ReadOpsimAccounts(const nlohmann::ordered_json& section,
                                                   std::string& why);

// Serves the six account paths on a server (POST) and the scan page (GET /scan). Every request
// is checked as the real service does: its "sign" over the sorted fields with the account key,
// and its "ext" a Base64 JSON object with the common block. Phone codes are printed.
class TOpsimAccount {
public:
    explicit TOpsimAccount(TOpsimAccountSpec spec);
    ~TOpsimAccount();

    // Before the server listens.
    void Register(httplib::Server& server);
    // Cuts "slow" delays short.
    void Stop();

private:
    struct TState;
    void Answer(const httplib::Request& request, httplib::Response& response);

    std::unique_ptr<TState> FState;
};

} // namespace tarn
