// tarn-democlient: a stand-in game client. It opens what the launcher hands a client (the start
// record on the command line and the sealed environment file next to it) and prints both.

#include "ProgramArguments.h"
#include "config/SealedText.h"
#include "config/Utf8Path.h"
#include "launch/GameEnv.h"
#include "launch/GameFamily.h"
#include "launch/StartRecord.h"
#include "platform/Executable.h"
#include "platform/Files.h"
#include "serverlist/GameType.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Printed for --help, and after a usage error on standard error.
constexpr const char* kUsage = R"(Usage: tarn-democlient START-RECORD

Stands in for a game client. Decodes START-RECORD (the Base64 text a launcher passes as the
only argument) and the sealed env.json that the launcher wrote next to this program (or in its
Velsaro_Data/StreamingAssets folder), and prints both as one JSON object:
{"record": {...every start-record field...}, "env": {...every member...}, "envPath": "..."}.

Exits with status 1, saying which part does not decode, when either cannot be read, and with
status 2 on a usage error. When the environment variable TARN_DEMOCLIENT_OUTPUT names a file,
the object (or the failure) is appended to it as well: a client started by a Windows launcher
has no console to print to.

  --help            show this help
)";

// An ordered object, so the record's fields print in this order, each under its field name.
nlohmann::ordered_json RecordJson(const tarn::TGameStartParams& record) {
    return {{"ServerName", record.ServerName},
            {"ServerAddress", record.ServerAddress},
            {"ServerKey", record.ServerKey},
            {"ResFolder", record.ResFolder},
            {"Port", record.Port},
            {"FullScreen", record.FullScreen},
            {"VerticalSync", record.VerticalSync},
            {"Acceleration3D", record.Acceleration3D},
            {"MiniClient", record.MiniClient},
            {"Width", record.Width},
            {"Height", record.Height},
            {"ClassicInterface", record.ClassicInterface},
            {"ClientType", record.ClientType},
            {"AutoClientType", record.AutoClientType},
            {"AssistantKind", record.AssistantKind}};
}

// Appends text to the file TARN_DEMOCLIENT_OUTPUT names, if any.
void CopyToOutputFile(const std::string& text) {
    const char* path = std::getenv("TARN_DEMOCLIENT_OUTPUT");
    // An unset or empty variable means nothing is copied.
    if (!path || !*path)
        return;
    // Append mode lets repeated runs add up in one file, and binary mode writes the bytes
    // unchanged; a file that cannot be opened is skipped without a message.
    if (std::FILE* file = tarn::OpenUtf8File(path, "ab")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// Reports to standard error and the output file, and returns 1 for main to use as its exit status.
int Fail(const std::string& message) {
    const std::string text = "tarn-democlient: " + message + '\n';
    std::cerr << text;
    CopyToOutputFile(text);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = tarn::ProgramArguments(argc, argv);
    // Help is looked for before the count is checked, so "--help" among several arguments still
    // prints usage and exits 0.
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
    if (args.size() != 1) {
        std::cerr << "tarn-democlient: expected exactly one argument, the start record\n\n"
                  << kUsage;
        return 2;
    }
    const auto record = tarn::DecodeStartArgument(args[0]);
    if (!record)
        return Fail("the start record does not decode (not Base64 of an enciphered 764-byte "
                    "record under this build's start-record password)");

    const std::string folder = tarn::FolderOf(tarn::RunningExecutablePath());
    // The file next to the program is tried first, and the kMorrowGameType location only when that
    // one cannot be read; envPath names whichever was tried last.
    std::string envPath = tarn::GameEnvPath(folder, "");
    std::optional<std::string> image = tarn::ReadWholeFile(envPath);
    if (!image) {
        envPath = tarn::GameEnvPath(folder, tarn::kMorrowGameType);
        image = tarn::ReadWholeFile(envPath);
    }
    if (!image)
        return Fail("no env.json next to the program or under Velsaro_Data/StreamingAssets");
    const std::optional<std::string> text = tarn::OpenSealedText(*image);
    // An empty opened text is treated as a failure, just like one that does not open.
    if (!text || text->empty())
        return Fail(envPath + " is not a sealed text of this build");
    const auto env = tarn::ReadGameEnvText(*text);
    if (!env)
        return Fail(envPath + " does not hold a JSON object");

    const nlohmann::ordered_json out = {
        {"record", RecordJson(*record)}, {"env", *env}, {"envPath", envPath}};
    const std::string printed =
        out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
    std::cout << printed;
    CopyToOutputFile(printed);
    return 0;
}
