// tarn-pack: the operator's tool that brands a launcher and reads a branded one back.

#include "PackAlbum.h"
#include "PackBuild.h"
#include "PackInspect.h"
#include "PackSkin.h"
#include "ProgramArguments.h"
#include "Utf8Console.h"
#include "config/Utf8Path.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Printed to stdout for a top-level --help, and to stderr after a top-level usage error.
constexpr const char* kUsage = R"(Usage: tarn-pack COMMAND [OPTIONS]

Brands a Tarnwick launcher for one game and reads a branded launcher back.

Commands:
  build     append the configuration record, skin and repair kits to a launcher
  inspect   print the configuration of a branded launcher as JSON
  skin      compile a skin description into a component stream, or decompile one
  album     turn a file into album pictures for an album update item

Run 'tarn-pack COMMAND --help' for the options of a command.
)";

// RunBuild prints this for --help and after any usage error in the build options.
constexpr const char* kBuildUsage =
    R"(Usage: tarn-pack build --base EXE --config OPERATOR.json [--skin FILE]
                       [--kit32 ZIP] [--kit64 ZIP] [--drop-signature] [--allow-unknown]
                       --out OUT

Writes OUT: a copy of EXE followed by the skin, the enciphered configuration record, the repair
kits and the trailer. OUT keeps the file mode of EXE.

EXE must be an unbranded launcher: a branded one is refused, as a second record would only
stack behind the first. Brand first and code-sign after: data appended to a signed file make
its signature invalid, so a signed EXE is refused unless --drop-signature is given.

  --base EXE        the launcher executable to brand
  --config FILE     operator configuration: a JSON object with the record's fields by name
                    (sTitle, ServerListURL, ServerListURL2, ServerListURL3, sAppName,
                    sHomePage, sConfigAddress, sGameAddress, sSignKey, nGMNum, nGMChannel,
                    sPlatform, sCpGameId, sSubject, sGameId, sAgentId, sPlaceId, sPromoteId,
                    sdkAppid, sdkAppkey, sdkChannel); a missing text is empty, a missing
                    number 0
  --skin FILE       the skin: a component stream (it starts with TPF0) or a skin description
                    (JSON, its images next to it); none by default. It is refused when a
                    picture does not decode, a class or property is unknown to the launcher
                    or an integer is out of its property's range
  --allow-unknown   let skin class and property names pass that the launcher does not know
                    (it skips them); pictures and integers are checked all the same
  --kit32 ZIP       repair kit for 32-bit systems; none by default
  --kit64 ZIP       repair kit for 64-bit systems; none by default
  --drop-signature  brand a code-signed EXE anyway: its signature is removed and OUT is
                    unsigned (sign OUT afterwards)
  --out OUT         the branded launcher to write
  --help            show this help
)";

constexpr const char* kInspectUsage = R"(Usage: tarn-pack inspect FILE

Prints one JSON object: every configuration field, nSkinOffset, nSkinSize, the trailer
(FileSize, K32, K64, Flag), whether the file carries a code signature that covers it ("signed";
"signatureInvalidated" is added when data were appended after signing), the distance D between
the trailer and the end of the file, and the FileDescription and FileVersion that the file
carries (a PE version resource, or the program note of a Tarnwick launcher). Exits with status 1 when FILE carries no readable record.

  --help            show this help
)";

// Shown for "skin --help" and when the skin subcommand is missing or unknown; each subcommand has
// its own text below.
constexpr const char* kSkinUsage = R"(Usage: tarn-pack skin compile SKIN.json --out SKIN.tpf
       tarn-pack skin decompile SKIN.tpf --out DIR
       tarn-pack skin extract LAUNCHER --out DIR

Turns a skin description (JSON and image files, see docs/skin-format.md) into the component
stream that a launcher carries, and a component stream back into a description.

Commands:
  compile     write the component stream of a description
  decompile   write DIR/skin.json and the pictures of a component stream as image files
  extract     the same for the skin a branded launcher carries

Run 'tarn-pack skin COMMAND --help' for the options of a command.
)";

constexpr const char* kSkinCompileUsage =
    R"(Usage: tarn-pack skin compile SKIN.json --out SKIN.tpf [--allow-unknown]

Compiles a skin description into a component stream. Images named in the description are read
from the description's folder. A description that decompile wrote compiles to the very stream it
came from. A skin is refused when a picture does not decode, a class or property is unknown to
the launcher (the nearest known name is suggested) or an integer is out of its property's range.

  --out FILE        the component stream to write
  --allow-unknown   let class and property names pass that the launcher does not know (it
                    skips them); pictures and integers are checked all the same
  --help            show this help
)";

constexpr const char* kSkinDecompileUsage = R"(Usage: tarn-pack skin decompile SKIN.tpf --out DIR

Writes DIR/skin.json, the description of a component stream, and every picture in it as an image
file next to it (named after component and property, for example btnStart.Picture.png).
Compiling DIR/skin.json gives the stream back byte for byte. DIR is created when missing; files
of the same names in it are replaced.

  --out DIR         the folder to write
  --help            show this help
)";

constexpr const char* kSkinExtractUsage = R"(Usage: tarn-pack skin extract LAUNCHER --out DIR

Writes DIR/skin.json and the pictures of the skin that a branded launcher carries, as decompile
does for a component stream: compiling DIR/skin.json and branding with it gives the same skin.
Exits with status 1 when LAUNCHER carries no readable record or no skin.

  --out DIR         the folder to write
  --help            show this help
)";

constexpr const char* kAlbumUsage =
    R"(Usage: tarn-pack album FILE --out DIR [--width N] [--height N]

Writes the 24-bit bitmaps that carry FILE for an album update item: DIR/FILE-0000.bmp,
DIR/FILE-0001.bmp, ... Publish them in one album under these names (the launcher joins the
pictures in name order). Prints one JSON line with the picture names and the file's MD5, the
update item's "Code".

  --out DIR         the folder to write (created when missing)
  --width N         picture width in pixels (default 512)
  --height N        largest picture height in pixels (default 512)
  --help            show this help
)";

// This is checked before any parsing, so --help or -h anywhere among the arguments, even where a
// flag's value is expected, prints help and exits with 0.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

// Status 1 means the command itself failed; a usage error exits with 2.
int Fail(const std::string& message) {
    std::cerr << "tarn-pack: " << message << '\n';
    return 1;
}

// The usage text follows the message after a blank line.
int UsageError(const std::string& message, const char* usage) {
    std::cerr << "tarn-pack: " << message << "\n\n" << usage;
    return 2;
}

// The first of the named paths that is a folder where a file is wanted, as a usage error.
std::optional<int>
FolderGivenForFile(std::initializer_list<std::pair<std::string, const std::string*>> paths,
                   const char* usage) {
    // Empty paths are skipped, since an empty path means an optional flag was not given. Errors
    // from is_directory are ignored, so a missing path does not count as a folder and is left for
    // the command to report.
    for (const auto& [what, path] : paths) {
        std::error_code ignored;
        if (!path->empty() && std::filesystem::is_directory(tarn::Utf8Path(*path), ignored))
            return UsageError(what + " " + *path + " is a folder; give a file", usage);
    }
    return std::nullopt;
}

int RunBuild(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::cout << kBuildUsage;
        return 0;
    }
    tarn::TPackBuildOptions options;
    // The map points into options, so parsing fills the fields directly, and the required check
    // below reads them back through the same map.
    const std::map<std::string, std::string*> flags = {
        {"--base", &options.Base},   {"--config", &options.Config}, {"--skin", &options.Skin},
        {"--kit32", &options.Kit32}, {"--kit64", &options.Kit64},   {"--out", &options.Out}};
    for (size_t i = 0; i < args.size(); ++i) {
        // These two switches take no value, and every other known flag takes exactly one.
        if (args[i] == "--drop-signature" || args[i] == "--allow-unknown") {
            (args[i] == "--drop-signature" ? options.DropSignature
                                           : options.AllowUnknownSkinNames) = true;
            continue;
        }
        auto flag = flags.find(args[i]);
        if (flag == flags.end())
            return UsageError("unknown argument '" + args[i] + "'", kBuildUsage);
        // A value must follow and must not be empty. A flag given twice keeps its last value.
        if (i + 1 >= args.size() || args[i + 1].empty())
            return UsageError(args[i] + " needs a value", kBuildUsage);
        *flag->second = args[++i];
    }
    // --skin and the kits are optional, and leaving them empty means none.
    for (const char* required : {"--base", "--config", "--out"})
        if (flags.at(required)->empty())
            return UsageError(std::string(required) + " is required", kBuildUsage);
    // --out is checked too, since the branded launcher is written as a file.
    if (auto refused = FolderGivenForFile({{"--base", &options.Base},
                                           {"--config", &options.Config},
                                           {"--skin", &options.Skin},
                                           {"--kit32", &options.Kit32},
                                           {"--kit64", &options.Kit64},
                                           {"--out", &options.Out}},
                                          kBuildUsage))
        return *refused;
    std::string why;
    // PackBuild fills why on failure, and that text is printed as the error.
    if (!tarn::PackBuild(options, why))
        return Fail(why);
    return 0;
}

// One input file and --out; allowUnknown, when given, takes --allow-unknown.
int RunSkinCommand(
    const std::vector<std::string>& args, const char* usage,
    const std::function<bool(const std::string&, const std::string&, std::string&)>& command,
    bool* allowUnknown = nullptr) {
    if (WantsHelp(args)) {
        std::cout << usage;
        return 0;
    }
    std::string input, out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (allowUnknown && args[i] == "--allow-unknown") {
            *allowUnknown = true;
        } else if (args[i] == "--out") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return UsageError("--out needs a value", usage);
            out = args[++i];
        } else if (input.empty() && args[i].rfind("--", 0) != 0) {
            input = args[i];
        } else {
            return UsageError("unknown argument '" + args[i] + "'", usage);
        }
    }
    if (input.empty())
        return UsageError("no input file given", usage);
    if (out.empty())
        return UsageError("--out is required", usage);
    if (auto refused = FolderGivenForFile({{"the input", &input}}, usage))
        return *refused;
    std::string why;
    if (!command(input, out, why))
        return Fail(why);
    return 0;
}

int RunSkin(const std::vector<std::string>& args) {
    if (args.empty())
        return UsageError("skin needs a command", kSkinUsage);
    // The subcommand word is dropped so that RunSkinCommand does not take "compile" as the input
    // file.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args.front() == "compile") {
        bool allowUnknown = false;
        return RunSkinCommand(
            rest, kSkinCompileUsage,
            [&allowUnknown](const std::string& input, const std::string& out, std::string& why) {
                // The lambda captures allowUnknown by reference because RunSkinCommand sets it
                // through the pointer while parsing, before it calls the lambda.
                return tarn::PackSkinCompile(input, out, why, allowUnknown);
            },
            &allowUnknown);
    }
    if (args.front() == "decompile")
        return RunSkinCommand(rest, kSkinDecompileUsage, tarn::PackSkinDecompile);
    if (args.front() == "extract")
        return RunSkinCommand(rest, kSkinExtractUsage, tarn::PackSkinExtract);
    // This is reached only when the first word is not a subcommand, as in "skin --help". A
    // subcommand's own --help is answered in RunSkinCommand.
    if (WantsHelp(args)) {
        std::cout << kSkinUsage;
        return 0;
    }
    return UsageError("unknown skin command '" + args.front() + "'", kSkinUsage);
}

int RunAlbum(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::cout << kAlbumUsage;
        return 0;
    }
    tarn::TPackAlbumOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --out, --width and --height each take a value, and an empty value is refused before any
        // conversion.
        if (arg == "--out" || arg == "--width" || arg == "--height") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return UsageError(arg + " needs a value", kAlbumUsage);
            const std::string value = args[++i];
            if (arg == "--out") {
                options.Out = value;
                continue;
            }
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            // strtol stops at the first character that is not part of the number. Requiring end to
            // reach the terminator refuses values such as "512px".
            if (*end != '\0')
                return UsageError(arg + " needs a number", kAlbumUsage);
            (arg == "--width" ? options.Width : options.Height) = static_cast<int>(number);
        } else if (options.Input.empty() && arg.rfind("--", 0) != 0) {
            options.Input = arg;
        } else {
            return UsageError("unknown argument '" + arg + "'", kAlbumUsage);
        }
    }
    // Width and Height keep whatever values TPackAlbumOptions starts with when they are not given.
    if (options.Input.empty())
        return UsageError("no input file given", kAlbumUsage);
    if (options.Out.empty())
        return UsageError("--out is required", kAlbumUsage);
    if (auto refused = FolderGivenForFile({{"the input", &options.Input}}, kAlbumUsage))
        return *refused;
    std::string why;
    if (!tarn::PackAlbum(options, why))
        return Fail(why);
    return 0;
}

int RunInspect(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::cout << kInspectUsage;
        return 0;
    }
    // Exactly one argument is allowed. Any second word, including a flag, is a usage error.
    if (args.size() != 1)
        return UsageError("inspect takes exactly one file", kInspectUsage);
    if (auto refused = FolderGivenForFile({{"the input", &args[0]}}, kInspectUsage))
        return *refused;
    std::string why;
    auto json = tarn::PackInspect(args[0], why);
    if (!json)
        return Fail(why);
    // Indent 2. Invalid UTF-8 in a field is replaced rather than making dump throw.
    std::cout << json->dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Kept as a local for all of main, so whatever it sets up for the console lasts until main
    // returns.
    const tarn::TUtf8Console console;
    std::vector<std::string> args = tarn::ProgramArguments(argc, argv);
    if (args.empty())
        return UsageError("no command given", kUsage);
    // command is a copy, because a reference to args.front() would not outlive the erase on the
    // next line.
    const std::string command = args.front();
    args.erase(args.begin());
    // Only the first word is tested here. A --help after a command is left to that command's own
    // help.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "build")
        return RunBuild(args);
    if (command == "inspect")
        return RunInspect(args);
    if (command == "album")
        return RunAlbum(args);
    if (command == "skin")
        return RunSkin(args);
    // Commands match only as exact, case-sensitive words.
    return UsageError("unknown command '" + command + "'", kUsage);
}
