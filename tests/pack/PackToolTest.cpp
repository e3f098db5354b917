// Drives the real tarn-pack program: build a launcher, read it back, sign it.

#include "pack/PackRun.h"
#include "skin/SkinTestData.h"
#include "support/TestSupport.h"
#include "support/TestSystem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarn {
namespace {

using test::TTempFolder;

using test::RunShell;
using test::TRun;

TRun Pack(const std::vector<std::string>& args) {
    return test::RunPack(args);
}
std::string Quote(const std::string& arg) {
    return test::ShellQuote(arg);
}

nlohmann::json FullConfig() {
    return {
        {"sTitle", std::string(100, 'T')},
        {"ServerListURL", "http://127.0.0.1:18080/gsl/auth/mod_list_auth"},
        {"ServerListURL2", std::string(255, 'u')},
        {"ServerListURL3", "http://127.0.0.1:18082/"},
        {"sAppName", "游戏登陆器游戏登陆器"}, // 10 characters, 20 bytes: full capacity
        {"sHomePage", "http://home.example/"},
        {"sConfigAddress", "http://config.example/"},
        {"sGameAddress", "http://game.example/modlist"},
        {"sSignKey", "k3y"},
        {"nGMNum", -1},
        {"nGMChannel", 17},
        {"sPlatform", "pc"},
        {"sCpGameId", "1001"},
        {"sSubject", "主题"},
        {"sGameId", "7"},
        {"sAgentId", "agent"},
        {"sPlaceId", "place"},
        {"sPromoteId", "promo"},
        {"sdkAppid", "app"},
        {"sdkAppkey", std::string(255, 'K')},
        {"sdkChannel", "渠道"},
    };
}

class PackTool : public ::testing::Test {
protected:
    std::string WriteConfig(const nlohmann::json& config) {
        const std::string path = FFolder / "operator.json";
        test::WriteFile(path, config.dump());
        return path;
    }
    std::string Base() {
        const std::string path = FFolder / "base";
        std::filesystem::copy_file(test::FixturePath("pe/plain.exe"), path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        return path;
    }
    TTempFolder FFolder;
};

// Builds a launcher with every config field, a skin and both kits, then reads it back with inspect
// and checks each field, the offsets, the trailer and the total file size.
TEST_F(PackTool, BuildThenInspectRoundTripsEveryField) {
    const std::string skin = FFolder / "skin.tpf";
    // The skin is a TPF stream with one Caption property whose value carries a 3000-byte string,
    // so nSkinSize below is large rather than a token few bytes.
    test::WriteFile(skin, test::Stream(test::Property("Caption", "\x0C" + test::Int32(3000) +
                                                                     std::string(3000, 's'))));
    const std::string kit32 = FFolder / "kit32.zip", kit64 = FFolder / "kit64.zip";
    // Each kit is "PK" plus filler, so kit32 is 2 + 998 = 1000 bytes and kit64 is 2 + 1998 = 2000
    // bytes; the trailer's K32 and K64 must report exactly these sizes.
    test::WriteFile(kit32, "PK" + std::string(998, '3'));
    test::WriteFile(kit64, "PK" + std::string(1998, '6'));
    const std::string out = FFolder / "launcher";
    const nlohmann::json config = FullConfig();

    TRun build = Pack({"build", "--base", Base(), "--config", WriteConfig(config), "--skin", skin,
                       "--kit32", kit32, "--kit64", kit64, "--out", out});
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    // Windows runs a program by its name and has no execute bits to keep.
    if (const std::optional<unsigned> bits = test::PermissionBits(out)) {
        EXPECT_EQ(*bits & 0111, 0111u);
    }

    TRun inspect = Pack({"inspect", out});
    ASSERT_EQ(inspect.ExitCode, 0) << inspect.Output;
    nlohmann::json json = nlohmann::json::parse(inspect.Output);
    // Every key written to the config must come back from inspect unchanged, with the same JSON
    // type, so a negative nGMNum or a multibyte string that is truncated or re-encoded fails here
    // under its own name.
    for (const auto& [name, value] : config.items())
        EXPECT_EQ(json.at(name), value) << name;
    // The skin offset is expected to equal the trailer's FileSize, so the skin begins where that
    // size ends.
    EXPECT_EQ(json["nSkinOffset"], 14848);
    const int skinSize = json["nSkinSize"];
    EXPECT_GT(skinSize, 8);
    EXPECT_EQ(
        json["trailer"],
        (nlohmann::json{{"FileSize", 14848}, {"K32", 1000}, {"K64", 2000}, {"Flag", 99999999}}));
    EXPECT_EQ(json["signed"], false);
    EXPECT_EQ(json["D"], 0);
    // The total is the skin offset, then the skin, then 2348 more bytes, then the 1000- and
    // 2000-byte kits and 16 bytes; with a 100-byte skin that would be 14848 + 100 + 2348 + 1000 +
    // 2000 + 16 = 20312.
    EXPECT_EQ(std::filesystem::file_size(out), 14848u + skinSize + 2348 + 1000 + 2000 + 16);
}

// A config with only sTitle still builds: absent strings read back as "" and absent numbers as 0,
// and with no --skin the skin size is 0.
TEST_F(PackTool, MissingFieldsAreEmptyAndNoSkinMeansSizeZero) {
    const std::string out = FFolder / "launcher";
    ASSERT_EQ(Pack({"build", "--base", Base(), "--config", WriteConfig({{"sTitle", "只有标题"}}),
                    "--out", out})
                  .ExitCode,
              0);
    // The inspect exit code is not checked here; parse throws if the output is not JSON, which
    // fails the test.
    nlohmann::json json = nlohmann::json::parse(Pack({"inspect", out}).Output);
    EXPECT_EQ(json["sTitle"], "只有标题");
    EXPECT_EQ(json["sdkChannel"], "");
    EXPECT_EQ(json["nGMNum"], 0);
    EXPECT_EQ(json["nSkinSize"], 0);
}

// Each case must exit non-zero, name the offending key, option or file in its output, and leave no
// output file behind.
TEST_F(PackTool, BadInputIsRefusedAndNothingIsWritten) {
    const std::string notTpf = FFolder / "skin.bin", notZip = FFolder / "kit.bin";
    test::WriteFile(notTpf, "PNG....");
    test::WriteFile(notZip, "not a zip");
    // Message is the text that must appear in the output, and it doubles as the failure label.
    const struct {
        nlohmann::json Config;
        std::vector<std::string> Extra;
        const char* Message;
    } cases[] = {
        {{{"sAppName", std::string(21, 'a')}}, {}, "sAppName"},
        {{{"sGameId", "一二三四五六七八九十百"}}, {}, "sGameId"},
        {{{"sTitle", "emoji 😀"}}, {}, "sTitle"},
        {{{"sTtile", "typo"}}, {}, "sTtile"},
        {{{"nGMNum", "3"}}, {}, "nGMNum"},
        {{{"nGMNum", 4294967296}}, {}, "nGMNum"},
        {{{"nSkinOffset", 5}}, {}, "nSkinOffset"},
        {nlohmann::json::array(), {}, "JSON object"},
        {nlohmann::json::object(), {"--skin", notTpf}, "TPF0"},
        {nlohmann::json::object(), {"--kit64", notZip}, "ZIP"},
        {nlohmann::json::object(), {"--kit32", FFolder / "missing.zip"}, "missing.zip"},
    };
    const std::string out = FFolder / "launcher";
    // Base() and WriteConfig rewrite the same two files on each pass. Out is never created by any
    // case, so the exists check stays meaningful for every case that follows.
    for (const auto& c : cases) {
        std::vector<std::string> args = {
            "build", "--base", Base(), "--config", WriteConfig(c.Config), "--out", out};
        // Extra options go after --out; the order of options does not matter to the tool.
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        TRun run = Pack(args);
        EXPECT_NE(run.ExitCode, 0) << c.Message;
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.Message;
    }
}

// Signs a built launcher with osslsigncode and a fresh self-signed certificate, then checks that
// inspect still finds the record and reports the signature.
TEST_F(PackTool, SignedLauncherStillInspects) {
    // Both tools must be on the PATH; otherwise the test is skipped rather than failed.
    if (RunShell("command -v osslsigncode && command -v openssl").ExitCode != 0)
        GTEST_SKIP() << "osslsigncode or openssl is not installed";
    const std::string key = FFolder / "key.pem", cert = FFolder / "cert.pem";
    TRun certificate =
        RunShell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tarn-test"
                 " -keyout " +
                 Quote(key) + " -out " + Quote(cert));
    ASSERT_EQ(certificate.ExitCode, 0) << certificate.Output;
    const std::string branded = FFolder / "branded.exe", signedFile = FFolder / "signed.exe";
    test::WriteFile(FFolder / "kit.zip", "PK" + std::string(998, 'z'));
    ASSERT_EQ(Pack({"build", "--base", Base(), "--config", WriteConfig(FullConfig()), "--kit32",
                    FFolder / "kit.zip", "--out", branded})
                  .ExitCode,
              0);
    TRun sign = RunShell("osslsigncode sign -certs " + Quote(cert) + " -key " + Quote(key) +
                         " -in " + Quote(branded) + " -out " + Quote(signedFile));
    ASSERT_EQ(sign.ExitCode, 0) << sign.Output;

    TRun inspect = Pack({"inspect", signedFile});
    ASSERT_EQ(inspect.ExitCode, 0) << inspect.Output;
    nlohmann::json json = nlohmann::json::parse(inspect.Output);
    EXPECT_EQ(json["signed"], true);
    // D must be positive once signed.
    EXPECT_GT(json["D"].get<int>(), 0);
    EXPECT_EQ(json["sAppName"], "游戏登陆器游戏登陆器");
    EXPECT_EQ(json["trailer"]["K32"], 1000);
    // The signed file minus D bytes equals the unsigned one, so D counts exactly the bytes that
    // signing added.
    EXPECT_EQ(std::filesystem::file_size(signedFile) - json["D"].get<size_t>(),
              std::filesystem::file_size(branded));
}

// Signs file into signedFile with a fresh self-made certificate; false when the tools are
// missing.
bool Sign(const TTempFolder& folder, const std::string& file, const std::string& signedFile) {
    if (RunShell("command -v osslsigncode && command -v openssl").ExitCode != 0)
        return false;
    const std::string key = folder / "key.pem", cert = folder / "cert.pem";
    // The key and certificate are made once per folder and reused on later calls. A failed openssl
    // or osslsigncode run is recorded as a test failure, so a false return means only that the
    // tools are missing.
    if (!std::filesystem::exists(cert)) {
        EXPECT_EQ(RunShell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tarn-test"
                           " -keyout " +
                           Quote(key) + " -out " + Quote(cert))
                      .ExitCode,
                  0);
    }
    TRun sign = RunShell("osslsigncode sign -certs " + Quote(cert) + " -key " + Quote(key) +
                         " -in " + Quote(file) + " -out " + Quote(signedFile));
    EXPECT_EQ(sign.ExitCode, 0) << sign.Output;
    return true;
}

// Branding a signed launcher would invalidate its signature: refused unless the operator asks
// for the signature to be dropped; then the output is honestly unsigned and can be signed.
TEST_F(PackTool, ASignedBaseIsRefusedUnlessItsSignatureIsDropped) {
    const std::string signedBase = FFolder / "signed-base.exe";
    // Signing the unbranded base needs the tools, so their absence skips the whole test here.
    if (!Sign(FFolder, Base(), signedBase))
        GTEST_SKIP() << "osslsigncode or openssl is not installed";
    const std::string out = FFolder / "branded.exe";
    const std::vector<std::string> build = {
        "build", "--base", signedBase, "--config", WriteConfig(FullConfig()), "--out", out};
    TRun refused = Pack(build);
    // A refusal exits with 1, unlike the usage errors below, which exit with 2. The message must
    // name the problem, the order of steps to follow and the option that overrides it.
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Output.find("code-signed"), std::string::npos) << refused.Output;
    EXPECT_NE(refused.Output.find("sign the branded file after"), std::string::npos);
    EXPECT_NE(refused.Output.find("--drop-signature"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));

    // The same arguments with --drop-signature added must succeed and write an unsigned file.
    std::vector<std::string> dropping = build;
    dropping.push_back("--drop-signature");
    ASSERT_EQ(Pack(dropping).ExitCode, 0);
    nlohmann::json json = nlohmann::json::parse(Pack({"inspect", out}).Output);
    EXPECT_EQ(json["signed"], false);
    // A signature that was dropped on purpose is not reported as invalidated; that key appears
    // only in the case tested next.
    EXPECT_FALSE(json.contains("signatureInvalidated"));
    EXPECT_EQ(json["sAppName"], "游戏登陆器游戏登陆器");
    const std::string resigned = FFolder / "resigned.exe";
    Sign(FFolder, out, resigned);
    json = nlohmann::json::parse(Pack({"inspect", resigned}).Output);
    EXPECT_EQ(json["signed"], true);
    EXPECT_EQ(json["sAppName"], "游戏登陆器游戏登陆器");
}

// A launcher branded after signing (by hand, or by an older tool) no longer verifies: inspect
// says so instead of "signed".
TEST_F(PackTool, InspectTellsASignatureThatDataFollow) {
    const std::string branded = FFolder / "branded.exe", signedFile = FFolder / "signed.exe";
    ASSERT_EQ(
        Pack({"build", "--base", Base(), "--config", WriteConfig(FullConfig()), "--out", branded})
            .ExitCode,
        0);
    // Here the build comes first and signing second, so the signed file is valid until the tail is
    // appended below.
    if (!Sign(FFolder, branded, signedFile))
        GTEST_SKIP() << "osslsigncode or openssl is not installed";
    const std::string trailer = test::ReadFile(branded).substr(std::filesystem::file_size(branded) -
                                                               2364); // record and trailer
    // Appending the branded tail after the signature reproduces branding after signing: inspect
    // must still read the record but report signed false and signatureInvalidated true.
    test::WriteFile(signedFile, test::ReadFile(signedFile) + trailer);
    TRun inspect = Pack({"inspect", signedFile});
    ASSERT_EQ(inspect.ExitCode, 0) << inspect.Output;
    const nlohmann::json json = nlohmann::json::parse(inspect.Output);
    EXPECT_EQ(json["signed"], false);
    EXPECT_EQ(json["signatureInvalidated"], true);
}

// A second build on a branded launcher would stack two records; it is refused and the operator
// is told to brand the unbranded launcher.
TEST_F(PackTool, ABrandedBaseIsRefused) {
    // The first build's output becomes the second build's base.
    const std::string branded = FFolder / "branded", again = FFolder / "again";
    ASSERT_EQ(
        Pack({"build", "--base", Base(), "--config", WriteConfig(FullConfig()), "--out", branded})
            .ExitCode,
        0);
    TRun run = Pack({"build", "--base", branded, "--config", WriteConfig({{"sTitle", "second"}}),
                     "--out", again});
    // Exit 1 with "branded already", and the second output is never created.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("branded already"), std::string::npos) << run.Output;
    EXPECT_FALSE(std::filesystem::exists(again));
}

// A folder where a file belongs is named with its option and refused as a usage error.
TEST_F(PackTool, AFolderWhereAFileBelongsIsAUsageError) {
    const std::string folder = FFolder / "folder";
    std::filesystem::create_directory(folder);
    const std::string config = WriteConfig(FullConfig()), base = Base();
    // Each case passes the folder where one file is expected, and the message is the option, or
    // "the input" for positional arguments, that must prefix "<folder> is a folder".
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"build", "--base", folder, "--config", config, "--out", FFolder / "o"}, "--base"},
        {{"build", "--base", base, "--config", folder, "--out", FFolder / "o"}, "--config"},
        {{"build", "--base", base, "--config", config, "--skin", folder, "--out", FFolder / "o"},
         "--skin"},
        {{"build", "--base", base, "--config", config, "--kit32", folder, "--out", FFolder / "o"},
         "--kit32"},
        {{"build", "--base", base, "--config", config, "--kit64", folder, "--out", FFolder / "o"},
         "--kit64"},
        {{"build", "--base", base, "--config", config, "--out", folder}, "--out"},
        {{"inspect", folder}, "the input"},
        {{"skin", "compile", folder, "--out", FFolder / "o"}, "the input"},
        {{"skin", "decompile", folder, "--out", FFolder / "o"}, "the input"},
        {{"album", folder, "--out", FFolder / "o"}, "the input"},
    };
    // Every case must exit with the usage code 2, and the output must contain the label followed
    // by the folder's full path.
    for (const auto& c : cases) {
        TRun run = Pack(c.Args);
        EXPECT_EQ(run.ExitCode, 2) << c.Args[0] << " " << c.Message << ": " << run.Output;
        EXPECT_NE(run.Output.find(std::string(c.Message) + " " + folder + " is a folder"),
                  std::string::npos)
            << run.Output;
    }

    // An image that a skin description names is a file too.
    test::WriteFile(FFolder / "skin.json",
                    R"({"class": "TMainForm", "children": [{"class": "TuImage", "properties":
                        {"Picture.Data": {"image": "folder"}}}]})");
    TRun image = Pack({"skin", "compile", FFolder / "skin.json", "--out", FFolder / "o"});
    // Here the test expects exit 1 rather than the usage code 2, and the message quotes the image
    // name as written in the description.
    EXPECT_EQ(image.ExitCode, 1);
    EXPECT_NE(image.Output.find("image file \"folder\" is a folder"), std::string::npos)
        << image.Output;
}

TEST_F(PackTool, InspectExplainsAFileWithoutARecord) {
    // A plain executable that was never branded is read without error but has no record, so the
    // exit code is 1 with an explanation. For a missing file the test asks only for a non-zero
    // exit.
    TRun run = Pack({"inspect", test::FixturePath("pe/plain.exe")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("no configuration record"), std::string::npos) << run.Output;
    EXPECT_NE(Pack({"inspect", FFolder / "missing"}).ExitCode, 0);
}

TEST_F(PackTool, EveryCommandHasHelpAndUsageErrorsSayWhy) {
    // Help for the top level and for each listed command must exit 0 and print the usage banner.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"build", "--help"}, {"inspect", "--help"}, {"album", "--help"}}) {
        TRun run = Pack(args);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_NE(run.Output.find("Usage: tarn-pack"), std::string::npos);
    }
    // A missing required option, an unknown command, and no arguments at all are each usage errors
    // with exit code 2.
    TRun missing = Pack({"build", "--base", "x"});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Output.find("--config is required"), std::string::npos);
    EXPECT_EQ(Pack({"frobnicate"}).ExitCode, 2);
    EXPECT_EQ(Pack({}).ExitCode, 2);
}

} // namespace
} // namespace tarn
