// tarn-opsim: the operator's services on loopback, for the demo, the tests and trying a
// launcher before going live.

#include "OpsimAccount.h"
#include "OpsimGate.h"
#include "OpsimHttp.h"
#include "OpsimOutput.h"
#include "OpsimScenario.h"
#include "OpsimStop.h"
#include "ProgramArguments.h"
#include "Utf8Console.h"

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Printed for --help and after every usage error.
constexpr const char* kUsage = R"(Usage: tarn-opsim --config SCENARIO.json

Serves a scenario of the operator's services on 127.0.0.1 only: the list service (gateway,
signed mod and server lists, plain or sealed, backups, static files, a download host with byte
ranges and faults), the account service (signed logins, phone codes, password changes, real
names, scan logins) over HTTP and the login gates over TCP. docs/opsim.md describes the scenario.

On start one JSON line gives the ports in use, for example
  {"http":18080,"gates":{"s101":17001}}
then one line follows per request and gate connection; phone codes appear as
  account phone code for 13800138000: 123456
SIGTERM or SIGINT (on Windows Ctrl+C, Ctrl+Break or the event Local\tarn-stop-PID) stops
it.

  --config FILE     the scenario
  --help            show this help
)";

// Exit code 1 is for a scenario that does not load or a service that does not start.
int Fail(const std::string& message) {
    std::cerr << "tarn-opsim: " << message << '\n';
    return 1;
}

// Exit code 2 is for wrong arguments; the usage text follows the message.
int UsageError(const std::string& message) {
    std::cerr << "tarn-opsim: " << message << "\n\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const tarn::TUtf8Console console;
    const std::vector<std::string> args = tarn::ProgramArguments(argc, argv);
    std::string config;
    // Arguments are read left to right. "--bogus --help" fails with 2, while "--help --bogus"
    // prints usage and returns 0; a repeated --config keeps the last value.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (args[i] != "--config")
            return UsageError("unknown argument '" + args[i] + "'");
        if (i + 1 >= args.size() || args[i + 1].empty())
            return UsageError("--config needs a value");
        config = args[++i];
    }
    if (config.empty())
        return UsageError("--config is required");

    std::string why;
    const std::optional<tarn::TOpsimScenario> scenario = tarn::LoadOpsimScenario(config, why);
    if (!scenario)
        return Fail(why);

    // Called after loading but before any service thread starts, so on POSIX every thread inherits
    // the blocked stop signals.
    tarn::CatchStopRequests();

    tarn::TOpsimHttp http(*scenario);
    std::unique_ptr<tarn::TOpsimAccount> accounts;
    if (scenario->Accounts) {
        accounts = std::make_unique<tarn::TOpsimAccount>(*scenario->Accounts);
        // Account handlers are added to the HTTP server before Start, so they are in place before
        // it serves anything.
        accounts->Register(http.Server());
    }
    if (!http.Start(why))
        return Fail(why);
    std::vector<std::unique_ptr<tarn::TOpsimGate>> gates;
    // ordered_json keeps "http" before "gates" in the printed line.
    nlohmann::ordered_json ports = {{"http", http.Port()},
                                    {"gates", nlohmann::ordered_json::object()}};
    for (const tarn::TOpsimGateSpec& spec : scenario->Gates) {
        auto gate = std::make_unique<tarn::TOpsimGate>(spec);
        // A gate that cannot bind, for example because its port is taken, ends the tool with 1.
        if (!gate->Start(why))
            return Fail(why);
        ports["gates"][gate->Name()] = gate->Port();
        gates.push_back(std::move(gate));
    }
    // This line is printed only once HTTP and every gate have started, so a script can wait for it
    // before sending requests.
    tarn::PrintOpsimLine(ports.dump());

    tarn::PrintOpsimLine("stopping on " + tarn::WaitForStopRequest());
    // The order is gates, then accounts, then HTTP last, since the account handlers were
    // registered on the HTTP server.
    for (auto& gate : gates)
        gate->Stop();
    if (accounts)
        accounts->Stop();
    http.Stop();
    return 0;
}
