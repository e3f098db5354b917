// Skin descriptions: the value forms, the refusals, and the skin command of the real tarn-pack.

#include "PackSkin.h"

#include "SkinDescription.h"
#include "SkinValueJson.h"
#include "config/SkinData.h"
#include "pack/PackRun.h"
#include "skin/SkinTestData.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace tarn {
namespace {

using skin::TJson;
using test::Bytes;
using test::Component;
using test::Int32;
using test::LittleEndian;
using test::Property;
using test::RunPack;
using test::Short;
using test::TRun;
using test::TTempFolder;

// Compiles one JSON value and returns its stored bytes as hex, so a mismatch prints readably. The
// image loader knows only "start.png" and "photo.jpg" and throws a description error for any other
// name.
std::string Compiled(const TJson& json) {
    const skin::TImageLoader images = [](const std::string& name) {
        if (name == "start.png")
            return test::kPng;
        if (name == "photo.jpg")
            return test::kJpeg;
        throw skin::TSkinDescriptionError("no file " + name);
    };
    return test::ToHex(skin::WriteValue(skin::ValueFromJson(json, images)));
}

TEST(SkinDescription, EveryValueFormCompilesToItsStoredValue) {
    const struct {
        std::string Json;
        std::string Stored; // type byte and data
    } cases[] = {
        {"5", Bytes("\x02\x05")},
        {"-129", "\x03" + LittleEndian(0xFF7F, 2)},
        {"32768", "\x04" + Int32(32768)},
        {"5000000000", "\x13" + LittleEndian(5000000000u, 8)},
        {"true", "\x09"},
        {"false", "\x08"},
        {"null", "\x0D"},
        {"\"Tahoma\"", "\x06" + Short("Tahoma")},
        {"\"" + std::string(256, 'a') + "\"", "\x0C" + Int32(256) + std::string(256, 'a')},
        {"\"中\"", "\x12" + Int32(1) + Bytes("\x2D\x4E")},
        {"1.5", "\x05" + LittleEndian(0xC000000000000000u, 8) + Bytes("\xFF\x3F")},
        {"[1, \"a\", []]", "\x01\x02\x01\x06\x01"
                           "a" +
                               Bytes("\x01\x00\x00")},
        {R"({"ident": "clBtnFace"})", "\x07" + Short("clBtnFace")},
        {R"({"set": ["akLeft", {"hex": "ff01"}]})",
         "\x0B" + Short("akLeft") + Short("\xFF\x01") + '\0'},
        {R"({"set": []})", Bytes("\x0B\x00")},
        {R"({"collection": [{"properties": {"ZLib": true}}, {"order": 3}]})",
         "\x0E\x01" + Property("ZLib", "\x09") + '\0' + Bytes("\x02\x03\x01\x00\x00")},
        {R"({"binary": "AAEC/w=="})", "\x0A" + Int32(4) + Bytes("\x00\x01\x02\xFF")},
        {R"({"image": "start.png"})", "\x0A" + Int32(static_cast<int32_t>(10 + test::kPng.size())) +
                                          Short("TPngImage") + test::kPng},
        {R"({"image": "photo.jpg"})",
         "\x0A" + Int32(static_cast<int32_t>(15 + test::kJpeg.size())) + Short("TJPEGImage") +
             Int32(static_cast<int32_t>(test::kJpeg.size())) + test::kJpeg},
        {R"({"type": "null"})", Bytes("\x00")},
        {R"({"type": "int32", "value": 5})", "\x04" + Int32(5)},
        {R"({"type": "int64", "value": -1})", "\x13" + std::string(8, '\xFF')},
        {R"({"type": "single", "value": 2.5})", "\x0F" + LittleEndian(0x40200000, 4)},
        {R"({"type": "double", "value": 1})", "\x15" + LittleEndian(0x3FF0000000000000u, 8)},
        {R"({"type": "double", "hex": "230100000000f07f"})",
         "\x15" + LittleEndian(0x7FF0000000000123u, 8)},
        {R"({"type": "date", "value": 0.5})", "\x11" + LittleEndian(0x3FE0000000000000u, 8)},
        {R"({"type": "currency", "value": 1.5})", "\x10" + LittleEndian(15000, 8)},
        {R"({"type": "currency", "hex": "ffffffffffffff7f"})",
         "\x10" + LittleEndian(0x7FFFFFFFFFFFFFFFu, 8)},
        {R"({"type": "extended", "value": -2})",
         "\x05" + LittleEndian(0x8000000000000000u, 8) + Bytes("\x00\xC0")},
        {R"({"type": "extended", "hex": "ffffffffffffffffff3f"})",
         "\x05" + std::string(8, '\xFF') + Bytes("\xFF\x3F")},
        {R"({"type": "string", "value": "中文"})", "\x06" + Short("\xD6\xD0\xCE\xC4")},
        {R"({"type": "string", "hex": "fffe"})", "\x06" + Short("\xFF\xFE")},
        {R"({"type": "ident", "hex": "ff"})", "\x07" + Short("\xFF")},
        {R"({"type": "lstring", "value": "ab"})", "\x0C" + Int32(2) + "ab"},
        {R"({"type": "wstring", "value": "A"})", "\x12" + Int32(1) + Bytes("A\x00")},
        {R"({"type": "wstring", "hex": "00d8"})", "\x12" + Int32(1) + Bytes("\x00\xD8")},
        {R"({"type": "utf8string", "value": "中"})", "\x14" + Int32(3) + "中"},
        {R"({"type": "utf8string", "hex": "ff"})", "\x14" + Int32(1) + "\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compiled(TJson::parse(c.Json)), test::ToHex(c.Stored)) << c.Json;
}

class SkinTool : public ::testing::Test {
protected:
    // Writes a description and the five kinds of image next to it.
    std::string WriteDescription(const TJson& description, const std::string& folder = "src") {
        std::filesystem::create_directories(FFolder / folder);
        for (const auto& [name, image] : {std::pair{"start.png", test::kWholePng},
                                          {"anim.gif", test::kWholeGif},
                                          {"photo.jpg", test::kWholeJpeg},
                                          {"back.bmp", test::kWholeBmp},
                                          {"app.ico", test::kWholeIcon}})
            test::WriteFile(FFolder / (folder + "/" + name), image);
        const std::string path = FFolder / (folder + "/skin.json");
        test::WriteFile(path, description.dump(2));
        return path;
    }

    TTempFolder FFolder;
};

// Covers most value forms, a collection with an "order", a property given twice (hence the array
// form of "properties" on btnHome), a nested child with an empty name and flags, and one picture
// of each of the five kinds.
TJson RichDescription() {
    return TJson::parse(R"({
      "class": "TMainForm", "name": "MainForm",
      "properties": {
        "ClientWidth": 867, "ClientHeight": 461, "Color": {"ident": "clBtnFace"},
        "TransparentColor": true, "TransparentColorValue": {"ident": "clBtnFace"},
        "Font.Name": "Tahoma", "Font.Style": {"set": ["fsBold"]}, "Caption": "游戏",
        "Scale": 1.25, "Tags": [1, "two", [null]],
        "EmbeddedFiles": {"collection": [{"properties": {"FileName": "a.dat", "ZLib": false}},
                                         {"order": 1, "properties": {"Path": "dir"}}]},
        "Icon.Data": {"image": "app.ico"}
      },
      "children": [
        {"class": "TuImage", "name": "imgBack", "properties": {"Picture.Data": {"image": "back.bmp"}}},
        {"class": "TuStartBtton", "name": "btnStart", "flags": 242, "childPosition": 2,
         "properties": {"Left": 700, "Top": 400, "Picture.Data": {"image": "start.png"},
                        "PictureHot.Data": {"image": "anim.gif"}, "PictureDown.Data": {"image": "photo.jpg"}}},
        {"class": "TuURLButton", "name": "btnHome",
         "properties": [{"name": "URL", "value": "http://a.example/"},
                        {"name": "URL", "value": "http://b.example/"},
                        {"name": "URLKind", "value": {"ident": "ukHomePage"}}]},
        {"class": "TuLable", "name": "lblTitle", "properties": {"Caption": {"type": "string", "value": "标题"}},
         "children": [{"class": "TuImage", "name": "", "flags": 241}]}
      ]
    })");
}

TEST_F(SkinTool, CompileDecompileCompileIsByteIdentical) {
    const std::string first = FFolder / "first.tpf", second = FFolder / "second.tpf";
    // The description carries names the launcher does not know, for the variety of values.
    TRun compile = RunPack({"skin", "compile", WriteDescription(RichDescription()), "--out", first,
                            "--allow-unknown"});
    ASSERT_EQ(compile.ExitCode, 0) << compile.Output;
    EXPECT_TRUE(skin::ReadComponentStream(test::ReadFile(first)).Complete);

    TRun decompile = RunPack({"skin", "decompile", first, "--out", FFolder / "out"});
    ASSERT_EQ(decompile.ExitCode, 0) << decompile.Output;
    TRun again =
        RunPack({"skin", "compile", FFolder / "out/skin.json", "--out", second, "--allow-unknown"});
    ASSERT_EQ(again.ExitCode, 0) << again.Output;
    EXPECT_EQ(test::ToHex(test::ReadFile(second)), test::ToHex(test::ReadFile(first)));

    // The pictures come out as files named after component and property.
    const struct {
        const char* File;
        const std::string& Image;
    } images[] = {{"MainForm.Icon.ico", test::kWholeIcon},
                  {"imgBack.Picture.bmp", test::kWholeBmp},
                  {"btnStart.Picture.png", test::kWholePng},
                  {"btnStart.PictureHot.gif", test::kWholeGif},
                  {"btnStart.PictureDown.jpg", test::kWholeJpeg}};
    for (const auto& image : images)
        EXPECT_EQ(test::ReadFile(FFolder / (std::string("out/") + image.File)), image.Image)
            << image.File;
    const TJson description = TJson::parse(test::ReadFile(FFolder / "out/skin.json"));
    EXPECT_EQ(description["children"][1]["properties"]["Picture.Data"],
              TJson::parse(R"({"image": "btnStart.Picture.png"})"));
    // A property that repeats cannot be a key twice in a JSON object, so the properties come out
    // as an array of name and value pairs.
    EXPECT_TRUE(description["children"][2]["properties"].is_array()); // URL given twice
}

// A stream as another designer might write it: encodings that the plain forms do not produce.
std::string HandMadeStream() {
    // Wraps the stored image bytes as a binary value with a 32-bit length in front.
    auto picture = [](const std::string& stored) {
        return "\x0A" + Int32(static_cast<int32_t>(stored.size())) + stored;
    };
    const std::string root =
        Property("Int32Five", "\x04" + Int32(5)) +
        Property("Int64One", "\x13" + LittleEndian(1, 8)) +
        Property("Gbk", "\x06" + Short("\xD6\xD0\xCE\xC4")) +
        Property("GbkBroken", "\x06" + Short("\xFF\xFE")) +
        Property("ShortLString", "\x0C" + Int32(2) + "ab") +
        Property("Extended", "\x05" + LittleEndian(0xC000000000000000u, 8) + Bytes("\xFF\x3F")) +
        Property("ExtendedPrecise", "\x05" + std::string(8, '\xFF') + Bytes("\xFF\x3F")) +
        Property("ExtendedNaN", "\x05" + LittleEndian(0xC000000000000001u, 8) + Bytes("\xFF\x7F")) +
        Property("Single", "\x0F" + LittleEndian(0x3DCCCCCD, 4)) +
        Property("DoubleNaN", "\x15" + LittleEndian(0x7FF0000000000123u, 8)) +
        Property("Date", "\x11" + LittleEndian(0x40E5F91000000000u, 8)) +
        Property("Currency", "\x10" + LittleEndian(15000, 8)) +
        Property("CurrencyHuge", "\x10" + LittleEndian(0x7FFFFFFFFFFFFFFFu, 8)) +
        Property("WideLone", "\x12" + Int32(1) + Bytes("\x00\xD8")) +
        Property("WideAscii", "\x12" + Int32(1) + Bytes("A\x00")) +
        Property("Utf8", "\x14" + Int32(3) + "中") +
        Property("Utf8Bad", "\x14" + Int32(1) + "\xFF") +
        Property("IdentOdd", "\x07" + Short("\xFF")) +
        Property("Set", "\x0B" + Short("fsBold") + Short("\xFF\x01") + '\0') +
        Property("NullValue", Bytes("\x00")) + Property("Dup", "\x02\x01") +
        Property("Dup", "\x02\x02") +
        Property("EmbeddedFiles", "\x0E\x04" + Int32(0) + "\x01" +
                                      Property("FileName", "\x06" + Short("a")) + '\0' + '\0');
    // Two child components that are both named "btn", with different flag bytes. The second also
    // carries a child position and a nested unnamed child. The pictures include a class other than
    // TPngImage and a JPEG stored without its size field.
    const std::string children =
        "\xF1" +
        Component(
            "TuImageButton", "btn",
            Property("Picture.Data", picture(Short("TPngImage") + test::kWholePng)) +
                Property("PictureHot.Data", picture(Short("TdxPNGImage") + test::kWholePng)) +
                Property("PictureDown.Data", picture(Short("TJPEGImage") + test::kWholeJpeg))) +
        "\xF2\x04" + Int32(1) +
        Component("TuImage", "btn",
                  Property("Picture.Data", picture(Short("TPngImage") + test::kWholePng)),
                  Component("TuLable", "", Property("Caption", "\x06" + Short("x"))));
    return test::Stream(root, children);
}

TEST_F(SkinTool, AnyStreamSurvivesDecompileAndCompile) {
    const std::string stream = HandMadeStream();
    ASSERT_TRUE(skin::ReadComponentStream(stream).Complete);
    const std::string original = FFolder / "hand.tpf", again = FFolder / "again.tpf";
    test::WriteFile(original, stream);
    TRun decompile = RunPack({"skin", "decompile", original, "--out", FFolder / "out"});
    ASSERT_EQ(decompile.ExitCode, 0) << decompile.Output;
    TRun compile =
        RunPack({"skin", "compile", FFolder / "out/skin.json", "--out", again, "--allow-unknown"});
    ASSERT_EQ(compile.ExitCode, 0) << compile.Output;
    // Identical bytes mean every unusual encoding was kept, either through a typed form or through
    // "hex".
    EXPECT_EQ(test::ToHex(test::ReadFile(again)), test::ToHex(stream));

    const TJson description = TJson::parse(test::ReadFile(FFolder / "out/skin.json"));
    ASSERT_TRUE(description["properties"].is_array()); // "Dup" twice
    // Value of the first property with that name, or null JSON when there is none.
    auto described = [&description](const std::string& name) {
        for (const auto& property : description["properties"])
            if (property["name"] == name)
                return property["value"];
        return TJson();
    };
    const struct {
        const char* Name;
        const char* Json;
    } forms[] = {
        {"Int32Five", R"({"type": "int32", "value": 5})"},
        {"Gbk", R"({"type": "string", "value": "中文"})"},
        {"GbkBroken", R"({"type": "string", "hex": "fffe"})"},
        {"Extended", "1.5"},
        {"ExtendedPrecise", R"({"type": "extended", "hex": "ffffffffffffffffff3f"})"},
        {"Currency", R"({"type": "currency", "value": 1.5})"},
        {"WideLone", R"({"type": "wstring", "hex": "00d8"})"},
        {"WideAscii", R"({"type": "wstring", "value": "A"})"},
        {"Set", R"({"set": ["fsBold", {"hex": "ff01"}]})"},
    };
    for (const auto& form : forms)
        EXPECT_EQ(described(form.Name), TJson::parse(form.Json)) << form.Name;
    const TJson& button = description["children"][0]["properties"];
    EXPECT_EQ(button["Picture.Data"], TJson::parse(R"({"image": "btn.Picture.png"})"));
    EXPECT_TRUE(button["PictureHot.Data"].contains("binary"));  // another class: kept as bytes
    EXPECT_TRUE(button["PictureDown.Data"].contains("binary")); // a JPEG without its size
    // The second "btn" gets "-2" so its picture file does not overwrite the first.
    EXPECT_EQ(description["children"][1]["properties"]["Picture.Data"],
              TJson::parse(R"({"image": "btn.Picture-2.png"})"));
}

// Replaces each byte of the stream, in turn, with each of six values.
TEST(SkinDescription, EveryReadableStreamDescribesAndCompilesBack) {
    // Changed bytes give streams no designer writes; whatever reads whole must come back whole,
    // or be refused for names that JSON cannot hold.
    const std::string stream = HandMadeStream();
    size_t described = 0;
    for (size_t at = 0; at < stream.size(); ++at)
        for (uint8_t changed : {0x00, 0x01, 0x05, 0x0A, 0x80, 0xFF}) {
            std::string damaged = stream;
            damaged[at] = static_cast<char>(changed);
            const skin::TReadResult read = skin::ReadComponentStream(damaged);
            // Damaged streams that do not read whole are skipped, not refused here.
            if (!read.Complete)
                continue;
            std::map<std::string, std::string> images;
            std::string why;
            auto description = skin::DescriptionFromSkin(
                read.Root,
                [&images](const std::string& hint, const std::string& image, skin::TImageKind) {
                    // Names each image from its hint and the count so far, so every name is
                    // unique. The compile side loads the bytes back by that name.
                    const std::string name = hint + std::to_string(images.size());
                    images[name] = image;
                    return name;
                },
                why);
            if (!description) {
                // The only allowed reason to refuse a complete stream is text that is not UTF-8,
                // which JSON cannot hold.
                EXPECT_NE(why.find("not UTF-8 text"), std::string::npos) << why;
                continue;
            }
            ++described;
            // The description goes through JSON text, as it would through a file, before being
            // compiled again.
            auto root = skin::SkinFromDescription(
                TJson::parse(description->dump()),
                [&images](const std::string& name) { return images.at(name); }, why);
            ASSERT_TRUE(root) << at << " " << int(changed) << ": " << why;
            EXPECT_EQ(test::ToHex(skin::WriteComponentStream(*root)), test::ToHex(damaged))
                << at << " " << int(changed);
        }
    // More descriptions than stream bytes must have been checked, so the loop cannot pass by
    // skipping nearly every case.
    EXPECT_GT(described, stream.size());
}

TEST_F(SkinTool, BadDescriptionsAreRefusedSayingWhereAndWhy) {
    // Puts the value under "Picture.Data" of the child "imgBack", so each message also names the
    // component and property.
    auto withProperty = [](const TJson& value) {
        return TJson{{"class", "TMainForm"},
                     {"name", "MainForm"},
                     {"children",
                      {{{"class", "TuImage"},
                        {"name", "imgBack"},
                        {"properties", {{"Picture.Data", value}}}}}}};
    };
    // One wrapped in 100 nested arrays.
    TJson deep = 1;
    for (int i = 0; i < 100; ++i)
        deep = TJson::array({deep});
    const struct {
        TJson Description;
        const char* Message;
    } cases[] = {
        {withProperty({{"image", "missing.png"}}),
         "\"imgBack\" (TuImage): property \"Picture.Data\": image file \"missing.png\" cannot be "
         "read"},
        {withProperty({{"image", "skin.json"}}),
         "\"skin.json\" is not a PNG, GIF, JPEG, BMP or ICO image"},
        {withProperty({{"image", "/etc/passwd"}}), "is an absolute path"},
        {withProperty({{"image", "sub/../../start.png"}}), "leaves the description's folder"},
        {withProperty({{"image", "..\\start.png"}}), "leaves the description's folder"},
        {withProperty({{"type", "int9"}, {"value", 1}}), "unknown type \"int9\""},
        {withProperty({{"type", "int8"}, {"value", 128}}), "128 does not fit type \"int8\""},
        {withProperty({{"type", "int8"}}), "needs either \"value\" or \"hex\""},
        {withProperty({{"type", "string"}, {"hex", "abc"}}), "odd number of digits"},
        {withProperty({{"binary", "not base64!"}}), "not Base64"},
        {withProperty({{"ident", "a"}, {"set", {}}}), "exactly one of the keys"},
        {withProperty({{"collection", {{{"order", 1.5}}}}}),
         "collection item 0: \"order\" must be an integer"},
        {withProperty({{"set", {""}}}), "a set element is empty"},
        {withProperty({{"type", "string"}, {"value", std::string(256, 'a')}}), "at most 255"},
        {withProperty(deep), "nest deeper"},
        {withProperty(18446744073709551615u), "larger than a 64-bit integer"},
        {TJson::array(), "a component must be a JSON object"},
        {{{"class", ""}}, "the class name is empty"},
        {{{"class", "TMainForm"}, {"children", {{{"name", "x"}}}}},
         "child 0: \"class\" is missing"},
        {{{"class", "TMainForm"}, {"propertes", TJson::object()}}, "unknown key \"propertes\""},
        {{{"class", "TMainForm"}, {"properties", 5}}, "\"properties\" must be"},
        {{{"class", "TMainForm"}, {"flags", 242}}, "no \"childPosition\""},
        {{{"class", "TMainForm"}, {"childPosition", 1}}, "needs \"flags\""},
        {{{"class", "TMainForm"}, {"flags", 15}}, "from 240 to 255"},
        {{{"class", std::string(240, 'T')}}, "would not read back"},
    };
    // The library call and the command line must both refuse. The command line is checked once at
    // the end.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(CompileSkinDescription(WriteDescription(c.Description), why)) << c.Message;
        EXPECT_NE(why.find(c.Message), std::string::npos) << why;
    }

    const std::string out = FFolder / "never.tpf";
    TRun run = RunPack(
        {"skin", "compile", WriteDescription(withProperty({{"image", "gone.png"}})), "--out", out});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("gone.png"), std::string::npos) << run.Output;
    // A refused compile leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(SkinTool, DecompileRefusesWhatItCannotGiveBack) {
    const std::string stream = HandMadeStream();
    const struct {
        std::string Stream;
        const char* Message;
    } cases[] = {
        {stream.substr(0, stream.size() - 1), "not a whole component stream: offset"},
        {test::Stream(Property("Caption\xB7", "\x09")), "is not UTF-8 text"},
        {test::Stream({}, Component("TuImage", "img\xFF", {})), "not UTF-8 text"},
        {"plain text", "TPF0"},
    };
    for (const auto& c : cases) {
        const std::string input = FFolder / "bad.tpf", out = FFolder / "out";
        test::WriteFile(input, c.Stream);
        TRun run = RunPack({"skin", "decompile", input, "--out", out});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(SkinTool, BuildTakesADescriptionAndTheLauncherCarriesItsStream) {
    const std::string description = WriteDescription(RichDescription());
    const std::string base = FFolder / "base", config = FFolder / "operator.json";
    std::filesystem::copy_file(test::FixturePath("pe/plain.exe"), base);
    test::WriteFile(config, R"({"sTitle": "skinned"})");
    const std::string launcher = FFolder / "launcher", compiled = FFolder / "skin.tpf";
    ASSERT_EQ(
        RunPack({"skin", "compile", description, "--out", compiled, "--allow-unknown"}).ExitCode,
        0);

    // The build is given the description, not the compiled stream. "inspect" then reports where in
    // the launcher the skin is kept and its size.
    TRun build = RunPack({"build", "--base", base, "--config", config, "--skin", description,
                          "--allow-unknown", "--out", launcher});
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    TRun inspect = RunPack({"inspect", launcher});
    ASSERT_EQ(inspect.ExitCode, 0) << inspect.Output;
    const TJson json = TJson::parse(inspect.Output);
    const size_t offset = json["nSkinOffset"], size = json["nSkinSize"];
    ASSERT_GT(size, 0u);
    const std::string carried = test::ReadFile(launcher).substr(offset, size);
    // The carried bytes are encoded. Decoding them gives exactly what "skin compile" wrote from
    // the same description.
    EXPECT_EQ(DecodeSkinData(carried), test::ReadFile(compiled));

    // A description that does not compile stops the build, saying where.
    TJson broken = RichDescription();
    // Written to a separate "broken" folder so the "src" description is not overwritten.
    broken["children"][0]["properties"]["Picture.Data"]["image"] = "nowhere.png";
    TRun refused = RunPack({"build", "--base", base, "--config", config, "--skin",
                            WriteDescription(broken, "broken"), "--allow-unknown", "--out",
                            FFolder / "never"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Output.find("\"imgBack\" (TuImage): property \"Picture.Data\""),
              std::string::npos)
        << refused.Output;
}

TEST_F(SkinTool, ABrandedLauncherIsReproducibleAndGivesItsSkinBack) {
    const std::string description = WriteDescription(RichDescription());
    const std::string base = FFolder / "base", config = FFolder / "operator.json";
    std::filesystem::copy_file(test::FixturePath("pe/plain.exe"), base);
    test::WriteFile(config, R"({"sTitle": "skinned", "sSignKey": "k"})");
    // Builds the launcher into out, with or without the skin, and records a failure if the build
    // does not exit with 0.
    const auto brand = [&](const std::string& out, bool withSkin) {
        std::vector<std::string> args = {"build", "--base", base, "--config", config, "--out", out};
        if (withSkin)
            args.insert(args.end(), {"--skin", description, "--allow-unknown"});
        TRun run = RunPack(args);
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
    };
    const std::string first = FFolder / "first", second = FFolder / "second";
    brand(first, true);
    brand(second, true);
    // Two builds from the same inputs must match byte for byte.
    EXPECT_EQ(test::ReadFile(first), test::ReadFile(second)); // the same inputs, the same bytes

    TRun extract = RunPack({"skin", "extract", first, "--out", FFolder / "extracted"});
    ASSERT_EQ(extract.ExitCode, 0) << extract.Output;
    const std::string compiled = FFolder / "skin.tpf", again = FFolder / "again.tpf";
    // The rich description carries made-up property names to show they survive.
    ASSERT_EQ(
        RunPack({"skin", "compile", description, "--out", compiled, "--allow-unknown"}).ExitCode,
        0);
    TRun recompile = RunPack(
        {"skin", "compile", FFolder / "extracted/skin.json", "--out", again, "--allow-unknown"});
    ASSERT_EQ(recompile.ExitCode, 0) << recompile.Output;
    // The description extracted from the launcher compiles to the same stream as the original
    // description.
    EXPECT_EQ(test::ReadFile(again), test::ReadFile(compiled));

    const std::string unskinned = FFolder / "unskinned";
    brand(unskinned, false);
    const struct {
        std::string Launcher;
        const char* Message;
    } refusals[] = {
        {base, "carries no readable configuration record"},
        {unskinned, "carries no skin"},
    };
    for (const auto& r : refusals) {
        TRun run = RunPack({"skin", "extract", r.Launcher, "--out", FFolder / "never"});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Output.find(r.Message), std::string::npos) << run.Output;
    }
    // No refusal may leave the output folder behind.
    EXPECT_FALSE(std::filesystem::exists(FFolder / "never"));
}

// What would give players a broken window is refused with where and why, by compile and by
// build, whether the skin comes as a description or as a stream.
TEST_F(SkinTool, SkinsThatWouldBreakTheWindowAreRefused) {
    std::filesystem::create_directories(FFolder / "src");
    // The first 50 bytes of a whole PNG, so the file is a picture that does not decode.
    test::WriteFile(FFolder / "src/cut.png", test::kWholePng.substr(0, 50));
    auto withChild = [](const TJson& child) {
        return TJson{{"class", "TMainForm"}, {"name", "MainForm"}, {"children", {child}}};
    };
    const struct {
        TJson Description;
        const char* Message;
        // Cases marked NameOnly are about unknown names and pass with --allow-unknown. Undecodable
        // pictures and values out of range are refused even then.
        bool NameOnly; // passes with --allow-unknown
    } cases[] = {
        {withChild({{"class", "TuStartButton"}, {"name", "btnStart"}}),
         "component \"btnStart\" (TuStartButton): the launcher has no control class "
         "TuStartButton; did you mean TuStartBtton?",
         true},
        {withChild({{"class", "tulable"}, {"name", "l"}}), "did you mean TuLable?", true},
        {withChild({{"class", "TuLable"},
                    {"name", "lblTitle"},
                    {"children", {{{"class", "TuImag"}, {"name", "inner"}}}}}),
         "component \"inner\" (TuImag): the launcher has no control class TuImag; did you mean "
         "TuImage?",
         true},
        {withChild({{"class", "TuLable"}, {"name", "l"}, {"properties", {{"Captoin", "x"}}}}),
         "component \"l\" (TuLable): property \"Captoin\": the class publishes no such property; "
         "did you mean Caption?",
         true},
        {withChild({{"class", "TuLable"},
                    {"name", "l"},
                    {"properties", {{"Picture.Data", {{"image", "start.png"}}}}}}),
         "property \"Picture.Data\": the class publishes no such property", true},
        {{{"class", "TMainFrom"}}, "the skin's root must be of class TMainForm", true},
        {withChild({{"class", "TuImage"},
                    {"name", "imgBack"},
                    {"properties", {{"Picture.Data", {{"image", "cut.png"}}}}}}),
         "component \"imgBack\" (TuImage): property \"Picture.Data\": the picture does not "
         "decode:",
         false},
        {withChild({{"class", "TuImage"}, {"name", "i"}, {"properties", {{"Left", 5000000000}}}}),
         "property \"Left\": 5000000000 is outside the range of the property (-2147483648 to "
         "2147483647)",
         false},
        {{{"class", "TMainForm"}, {"properties", {{"AlphaBlendValue", 300}}}},
         "property \"AlphaBlendValue\": 300 is outside the range of the property (0 to 255)",
         false},
    };
    const std::string base = FFolder / "base", config = FFolder / "operator.json";
    std::filesystem::copy_file(test::FixturePath("pe/plain.exe"), base);
    test::WriteFile(config, R"({"sTitle": "skinned"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const std::string description = WriteDescription(c.Description);
        const std::string out = FFolder / "never";
        // Each case goes through both "skin compile" and "build", and each must exit with 1, say
        // where and why, and write nothing.
        for (const auto& args :
             std::vector<std::vector<std::string>>{{"skin", "compile", description, "--out", out},
                                                   {"build", "--base", base, "--config", config,
                                                    "--skin", description, "--out", out}}) {
            TRun run = RunPack(args);
            EXPECT_EQ(run.ExitCode, 1);
            EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        TRun allowed = RunPack({"skin", "compile", description, "--out", out, "--allow-unknown"});
        EXPECT_EQ(allowed.ExitCode, c.NameOnly ? 0 : 1) << allowed.Output;
        // Removes whatever an allowed compile wrote, so the next case's check that no output
        // exists starts clean.
        std::filesystem::remove(out);
    }

    // A stream given to the build is checked the same way.
    const std::string stream = FFolder / "typo.tpf";
    // The same typo in a class name, given to the build as a stream instead of a description.
    test::WriteFile(stream, test::Stream({}, Component("TuStartButton", "btnStart", {})));
    TRun run = RunPack(
        {"build", "--base", base, "--config", config, "--skin", stream, "--out", FFolder / "x"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("did you mean TuStartBtton?"), std::string::npos) << run.Output;
}

TEST(SkinCommand, HelpAndUsageErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"skin", "--help"},
                                                                  {"skin", "compile", "--help"},
                                                                  {"skin", "decompile", "-h"},
                                                                  {"skin", "extract", "--help"}}) {
        TRun run = RunPack(args);
        // Help exits with 0. Usage errors exit with 2, apart from the 1 used for refused inputs
        // elsewhere.
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_NE(run.Output.find("Usage: tarn-pack skin"), std::string::npos) << run.Output;
    }
    const struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"skin"}, "skin needs a command"},
        {{"skin", "frobnicate"}, "unknown skin command"},
        {{"skin", "compile", "a.json"}, "--out is required"},
        {{"skin", "decompile", "--out", "dir"}, "no input file given"},
        {{"skin", "compile", "a.json", "b.json", "--out", "x"}, "unknown argument 'b.json'"},
    };
    for (const auto& c : cases) {
        TRun run = RunPack(c.Args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_NE(run.Output.find(c.Message), std::string::npos) << run.Output;
    }
}

} // namespace
} // namespace tarn
