/*
 * Tests the reader and writer of the binary component stream. Streams are built by hand with the
 * shared test helpers: a tree of components, each holding named properties whose values start with
 * a type byte. ReadComponentStream returns the tree it managed to read, plus a Complete flag and
 * an Error. The tests require that whatever reads completely writes back byte for byte through
 * WriteComponentStream and WriteValue. Damaged, cut or oversized input must stop at the damage and
 * keep what came before it. Float conversions to and from the 10-byte extended format are checked
 * on their own.
 */
#include "skin/ComponentStream.h"

#include "skin/SkinTestData.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace tarn::skin {
namespace {

using test::Bytes;
using test::Component;
using test::Int32;
using test::LittleEndian;
using test::Property;
using test::Short;
using test::Stream;

// Copies the bit pattern rather than converting the number, so the bytes match what the stream
// stores. For example, 2.5 has the bits 0x4004000000000000, written low byte first.
std::string DoubleBytes(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return LittleEndian(bits, 8);
}

// Same as DoubleBytes for 4-byte floats: 2.5f has the bits 0x40200000.
std::string SingleBytes(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return LittleEndian(bits, 4);
}

// Turns the 10-byte extended array into a string so it can be compared as hex with the expected
// bytes.
std::string Raw(const std::array<uint8_t, 10>& raw) {
    return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

// Writes each UTF-16 unit as two little-endian bytes. A character outside the BMP, such as 😀,
// gives two units and four bytes, which lets a test cut one pair in half.
std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text)
        bytes += LittleEndian(unit, 2);
    return bytes;
}

// 1.5 as an 80-bit extended: mantissa 0xC000..., exponent 0x3FFF.
const std::string kExtendedOneAndAHalf = LittleEndian(0xC000000000000000u, 8) + Bytes("\xFF\x3F");

// A rich stream: every kind of nesting, flags with a child position, and a picture.
std::string RichStream() {
    // Holds two collection items, each a property list opened by 0x01 and closed by 0. The second
    // item is first given an order value (int8 7). A last 0 ends the collection.
    const std::string collection = "\x0E" + Bytes("\x01") +
                                   Property("FileName", "\x06" + Short("a.dat")) + '\0' +
                                   "\x02\x07" + "\x01" + Property("ZLib", "\x09") +
                                   Property("Path", "\x0C" + Int32(3) + "dir") + '\0' + '\0';
    // The set in Font.Style ends with an empty name, the lone 0 after fsBold.
    const std::string root = Property("ClientWidth", "\x03" + LittleEndian(867, 2)) +
                             Property("Color", "\x07" + Short("clBtnFace")) +
                             Property("EmbeddedFiles", collection) +
                             Property("Font.Style", "\x0B" + Short("fsBold") + '\0');
    // Flags 0xF2 are followed by the child position as an int8 of 1. The binary length is 10 plus
    // the PNG size: nine letters of TPngImage plus their length byte.
    const std::string button =
        Bytes("\xF2\x02\x01") + Short("TuStartBtton") + Short("btnStart") +
        Property("Picture.Data", "\x0A" + Int32(static_cast<int32_t>(10 + test::kPng.size())) +
                                     Short("TPngImage") + test::kPng) +
        Property("Hint", "\x12" + Int32(2) + Utf16(u"开始")) + '\0' + '\0';
    // The list in Items holds int8 1, int32 -7 and a nested list containing false. The nested list
    // exercises List inside List, and TuImage is a grandchild of the root.
    const std::string label = Component(
        "TuLable", "lblInfo", Property("Caption", "\x06" + Short("\xD6\xD0")),
        Component("TuImage", "img",
                  Property("Items", "\x01\x02\x01\x04" + Int32(-7) + Bytes("\x01\x08\x00\x00"))));
    return Stream(root, button + label);
}

// Each encoded value is placed as the single property Value. The value must be read with the
// expected type and pass its Check. Both the whole stream and the value alone must then be written
// back to identical bytes.
TEST(ComponentStream, EveryValueTypeReadsAndWritesBackIdentically) {
    using V = TValueType;
    const struct {
        const char* Label;
        std::string Encoded; // type byte and data
        V Type;
        std::function<void(const TValue&)> Check;
    } cases[] = {
        {"null", Bytes("\x00"), V::vaNull, [](const TValue&) {}},
        {"list",
         "\x01\x02\x05" +
             Bytes("\x06\x01"
                   "a") +
             Bytes("\x01\x00\x00"),
         V::vaList,
         [](const TValue& v) {
             // The list bytes read as int8 5, the string "a", an empty list, then the end marker.
             ASSERT_EQ(v.List.size(), 3u);
             EXPECT_EQ(v.List[0].AsInteger(), 5);
             EXPECT_EQ(v.List[1].AsText(), "a");
             EXPECT_EQ(v.List[2].Type, V::vaList);
         }},
        {"int8", Bytes("\x02\xFB"), V::vaInt8, [](const TValue& v) { EXPECT_EQ(v.Integer, -5); }},
        {"int16", "\x03" + LittleEndian(0x8000, 2), V::vaInt16,
         [](const TValue& v) { EXPECT_EQ(v.Integer, -32768); }},
        {"int32", "\x04" + Int32(-100000), V::vaInt32,
         [](const TValue& v) { EXPECT_EQ(v.Integer, -100000); }},
        {"extended", "\x05" + kExtendedOneAndAHalf, V::vaExtended,
         [](const TValue& v) { EXPECT_EQ(v.Float, 1.5); }},
        {"string", "\x06" + Short("hi"), V::vaString,
         [](const TValue& v) { EXPECT_EQ(v.Text, "hi"); }},
        {"ident", "\x07" + Short("clBtnFace"), V::vaIdent,
         [](const TValue& v) { EXPECT_EQ(v.Text, "clBtnFace"); }},
        {"false", "\x08", V::vaFalse, [](const TValue& v) { EXPECT_EQ(v.AsBool(), false); }},
        {"true", "\x09", V::vaTrue, [](const TValue& v) { EXPECT_EQ(v.AsBool(), true); }},
        {"binary", "\x0A" + Int32(4) + Bytes("a\0b\xFF"), V::vaBinary,
         [](const TValue& v) { EXPECT_EQ(v.Bytes, Bytes("a\0b\xFF")); }},
        {"set", "\x0B" + Short("akLeft") + Short("akTop") + '\0', V::vaSet,
         [](const TValue& v) {
             EXPECT_EQ(v.Set, (std::vector<std::string>{"akLeft", "akTop"}));
         }},
        {"empty set", Bytes("\x0B\x00"), V::vaSet,
         [](const TValue& v) { EXPECT_TRUE(v.Set.empty()); }},
        {"long string", "\x0C" + Int32(300) + std::string(300, 'x'), V::vaLString,
         [](const TValue& v) { EXPECT_EQ(v.Text, std::string(300, 'x')); }},
        {"nil", "\x0D", V::vaNil, [](const TValue& v) { EXPECT_FALSE(v.AsText()); }},
        {"collection",
         "\x0E" + Bytes("\x01") + Property("FileName", "\x06" + Short("a")) + '\0' +
             Bytes("\x03\x05\x00\x01\x00") + '\0',
         V::vaCollection,
         [](const TValue& v) {
             ASSERT_EQ(v.Items.size(), 2u);
             EXPECT_FALSE(v.Items[0].Order);
             ASSERT_EQ(v.Items[0].Properties.size(), 1u);
             EXPECT_EQ(v.Items[0].Properties[0].Name, "FileName");
             ASSERT_TRUE(v.Items[1].Order);
             EXPECT_EQ(v.Items[1].Order->Type, V::vaInt16);
             EXPECT_EQ(v.Items[1].Order->Integer, 5);
             EXPECT_TRUE(v.Items[1].Properties.empty());
         }},
        {"single", "\x0F" + SingleBytes(2.5f), V::vaSingle,
         [](const TValue& v) { EXPECT_EQ(v.Float, 2.5); }},
        {"currency", "\x10" + LittleEndian(12345, 8), V::vaCurrency,
         [](const TValue& v) {
             // Currency keeps its raw 64-bit count in Integer, yet AsInteger gives no value for
             // it.
             EXPECT_EQ(v.Integer, 12345);
             EXPECT_FALSE(v.AsInteger());
         }},
        {"date", "\x11" + DoubleBytes(45000.25), V::vaDate,
         [](const TValue& v) { EXPECT_EQ(v.Float, 45000.25); }},
        {"wide string", "\x12" + Int32(3) + Utf16(u"中文😀").substr(0, 6), V::vaWString,
         [](const TValue& v) { EXPECT_EQ(v.Text, "中文\xEF\xBF\xBD"); }}, // a lone surrogate
        {"wide string pair", "\x12" + Int32(2) + Utf16(u"😀"), V::vaWString,
         [](const TValue& v) { EXPECT_EQ(v.AsText(), "😀"); }},
        {"int64", "\x13" + LittleEndian(0x8000000000000001u, 8), V::vaInt64,
         [](const TValue& v) {
             // As a signed 64-bit value, 0x8000000000000001 is the minimum plus one.
             EXPECT_EQ(v.AsInteger(), std::numeric_limits<int64_t>::min() + 1);
         }},
        {"utf-8 string", "\x14" + Int32(4) + "\xE4\xB8\xAD\xFF", V::vaUTF8String,
         [](const TValue& v) { EXPECT_EQ(v.Text, "\xE4\xB8\xAD\xFF"); }},
        {"double", "\x15" + DoubleBytes(-0.1), V::vaDouble,
         [](const TValue& v) { EXPECT_EQ(v.Float, -0.1); }},
        {"double NaN with payload", "\x15" + LittleEndian(0x7FF0000000000123u, 8), V::vaDouble,
         [](const TValue& v) { EXPECT_TRUE(std::isnan(v.Float)); }},
        {"single signalling NaN", "\x0F" + LittleEndian(0x7F800001u, 4), V::vaSingle,
         [](const TValue& v) { EXPECT_TRUE(std::isnan(v.Float)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string stream = Stream(Property("Value", c.Encoded));
        const TReadResult read = ReadComponentStream(stream);
        // An ASSERT inside the loop ends the whole test, so later cases are not reported after a
        // failed read.
        ASSERT_TRUE(read.Complete) << read.Error;
        ASSERT_EQ(read.Root.Properties.size(), 1u);
        EXPECT_EQ(read.Root.Properties[0].Name, "Value");
        EXPECT_EQ(read.Root.Properties[0].Value.Type, c.Type);
        c.Check(read.Root.Properties[0].Value);
        // Comparing hex strings makes a mismatch show which byte differs.
        EXPECT_EQ(test::ToHex(WriteComponentStream(read.Root)), test::ToHex(stream));
        EXPECT_EQ(test::ToHex(WriteValue(read.Root.Properties[0].Value)), test::ToHex(c.Encoded));
    }
}

// In these cases a child position follows the flags exactly when the 0x02 bit is set. It is read
// as an ordinary value: int8 3, int32 70000 or int16 -1.
TEST(ComponentStream, FlagsByteAndChildPositionRoundTrip) {
    const struct {
        std::string Prefix;
        uint8_t Flags;
        std::optional<int64_t> Position;
    } cases[] = {
        {Bytes("\xF1"), 0xF1, std::nullopt},      {Bytes("\xF2\x02\x03"), 0xF2, 3},
        {"\xF2\x04" + Int32(70000), 0xF2, 70000}, {Bytes("\xF4"), 0xF4, std::nullopt},
        {Bytes("\xF7\x03\xFF\xFF"), 0xF7, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Flags));
        const std::string stream =
            Stream({}, c.Prefix + Component("TuLable", "lbl", Property("Tag", "\x02\x01")));
        const TReadResult read = ReadComponentStream(stream);
        ASSERT_TRUE(read.Complete) << read.Error;
        ASSERT_EQ(read.Root.Children.size(), 1u);
        const TComponent& child = read.Root.Children[0];
        EXPECT_EQ(child.Flags, c.Flags);
        // The position is compared through its Integer so a missing position and a present one
        // give distinct optionals.
        std::optional<int64_t> position;
        if (child.ChildPosition)
            position = child.ChildPosition->Integer;
        EXPECT_EQ(position, c.Position);
        EXPECT_EQ(child.ClassName, "TuLable");
        EXPECT_EQ(test::ToHex(WriteComponentStream(read.Root)), test::ToHex(stream));
    }
}

TEST(ComponentStream, NestedChildrenAndUnknownPropertiesAreKept) {
    const std::string stream = RichStream();
    const TReadResult read = ReadComponentStream(stream);
    ASSERT_TRUE(read.Complete) << read.Error;
    const TComponent& root = read.Root;
    EXPECT_EQ(root.ClassName, "TMainForm");
    EXPECT_EQ(root.Name, "MainForm");
    ASSERT_EQ(root.Properties.size(), 4u);
    EXPECT_EQ(root.Properties[2].Name, "EmbeddedFiles");
    // The path is the second item of the EmbeddedFiles collection and its second property, Path,
    // whose long string is "dir".
    EXPECT_EQ(root.Properties[2].Value.Items.at(1).Properties.at(1).Value.AsText(), "dir");
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[0].Name, "btnStart");
    EXPECT_EQ(root.Children[0].Properties[1].Value.AsText(), "开始");
    // ExtractPictureBytes strips the class-name prefix from Picture.Data and gives back the
    // embedded PNG.
    EXPECT_EQ(ExtractPictureBytes(root.Children[0].Properties[0].Value.Bytes), test::kPng);
    EXPECT_EQ(root.Children[1].Properties[0].Value.AsText(), "中");
    ASSERT_EQ(root.Children[1].Children.size(), 1u);
    EXPECT_EQ(root.Children[1].Children[0].ClassName, "TuImage");
    EXPECT_EQ(test::ToHex(WriteComponentStream(root)), test::ToHex(stream));

    // A property whose name the reader does not know is still kept, in its place between the known
    // ones.
    const std::string unknown = Stream(Property("Left", "\x02\x0A") +
                                       Property("NoSuchProperty", "\x07" + Short("whatever")) +
                                       Property("Top", "\x02\x14"));
    const TReadResult withUnknown = ReadComponentStream(unknown);
    ASSERT_TRUE(withUnknown.Complete);
    ASSERT_EQ(withUnknown.Root.Properties.size(), 3u);
    EXPECT_EQ(withUnknown.Root.Properties[1].Name, "NoSuchProperty");
}

// Declared ahead because the value and property-list overloads call each other.
size_t CountNodes(const std::vector<TProperty>& properties);

// Counts the value itself, each list member recursively, and each collection item as one plus its
// properties. For example, the list [5, "a", []] counts 1 + 1 + 1 + 1 = 4.
size_t CountNodes(const TValue& value) {
    size_t count = 1;
    for (const auto& item : value.List)
        count += CountNodes(item);
    for (const auto& item : value.Items)
        count += 1 + CountNodes(item.Properties);
    return count;
}

size_t CountNodes(const std::vector<TProperty>& properties) {
    size_t count = 0;
    for (const auto& property : properties)
        count += CountNodes(property.Value);
    return count;
}

// A component counts one for itself, plus its property values and its children.
size_t CountNodes(const TComponent& component) {
    size_t count = 1 + CountNodes(component.Properties);
    for (const auto& child : component.Children)
        count += CountNodes(child);
    return count;
}

// Every proper prefix of the rich stream must fail with an error starting "offset ". The partial
// tree must never shrink as the prefix grows, and must never exceed the full tree. Writing the
// partial tree must close every open level, so it reads back complete.
TEST(ComponentStream, TruncationAtEveryOffsetGivesAPartialTree) {
    const std::string stream = RichStream();
    const size_t full = CountNodes(ReadComponentStream(stream).Root);
    size_t previous = 0;
    // The loop stops one byte short of the whole stream, so every read here is cut.
    for (size_t size = 0; size < stream.size(); ++size) {
        SCOPED_TRACE(size);
        const TReadResult read = ReadComponentStream(stream.substr(0, size));
        EXPECT_FALSE(read.Complete);
        EXPECT_EQ(read.Error.rfind("offset ", 0), 0u) << read.Error;
        // The tree only grows as more of the stream is there, and what was read is a tree that
        // writes and reads back whole.
        const size_t nodes = CountNodes(read.Root);
        EXPECT_GE(nodes, previous);
        EXPECT_LE(nodes, full);
        previous = nodes;
        const TReadResult again = ReadComponentStream(WriteComponentStream(read.Root));
        EXPECT_TRUE(again.Complete) << again.Error;
    }
    EXPECT_EQ(previous, full); // only the final end marker was missing
}

// Each byte is replaced by seven sample values. Any damaged stream that still reads completely
// must write back exactly, so the reader may accept only what it can reproduce.
TEST(ComponentStream, ChangedBytesNeverCrashAndWhatReadsWholeWritesBack) {
    const std::string stream = RichStream();
    size_t whole = 0;
    for (size_t at = 0; at < stream.size(); ++at)
        for (uint8_t changed : {0x00, 0x01, 0x02, 0x7F, 0x80, 0xF2, 0xFF}) {
            std::string damaged = stream;
            damaged[at] = static_cast<char>(changed);
            const TReadResult read = ReadComponentStream(damaged);
            if (!read.Complete)
                continue;
            ++whole;
            EXPECT_EQ(WriteComponentStream(read.Root), damaged) << at << " " << int(changed);
        }
    // Requiring more complete reads than bytes shows the loop is not passing merely because every
    // change is refused.
    EXPECT_GT(whole, stream.size()); // many changes still leave a readable stream
}

// Every damaged stream starts with the good property Left. The reader must report the expected
// error, keep Left, and drop the damaged property.
TEST(ComponentStream, DamageIsRefusedAndWhatCameBeforeIsKept) {
    const std::string before = Property("Left", "\x02\x0A");
    // Repeats the opening bytes without ever closing them. The depth limit must be hit before the
    // missing ends matter.
    auto nested = [](const std::string& open, int depth) {
        std::string value;
        for (int i = 0; i < depth; ++i)
            value += open;
        return value;
    };
    std::string deepChildren;
    // Builds 100 levels of TuImage from the inside out. Each level has an empty property list, its
    // child, and its own end marker.
    for (int i = 0; i < 100; ++i)
        deepChildren = Short("TuImage") + Short("i") + '\0' + deepChildren + '\0';
    const struct {
        const char* Label;
        std::string Stream;
        const char* Error;
    } cases[] = {
        {"huge binary length", Stream(before + Property("P", "\x0A" + Int32(0x7FFFFFFF) + "abc")),
         "runs past the end"},
        {"negative binary length", Stream(before + Property("P", "\x0A" + Int32(-1) + "abc")),
         "negative length"},
        // "abc" and the two end markers make five bytes
        {"long string one byte too long", Stream(before + Property("P", "\x0C" + Int32(6) + "abc")),
         "runs past the end"},
        {"wide string count that doubles past the end",
         Stream(before + Property("P", "\x12" + Int32(0x40000000) + "abcd")), "runs past the end"},
        {"unknown value type", Stream(before + Property("P", "\x16\x00") + Property("Q", "\x09")),
         "unknown value type 22"},
        {"lists nested too deep", Stream(before + Property("P", nested("\x01", 1000))), "nesting"},
        {"collections nested too deep",
         Stream(before + Property("P", nested("\x0E\x01" + Short("P"), 100))), "nesting"},
        {"components nested too deep",
         "TPF0" + Short("TMainForm") + Short("MainForm") + before + '\0' + deepChildren + '\0',
         "nesting"},
        {"child position that is not an integer",
         Stream(before, "\xF2\x06" + Short("x") + Component("TuImage", "i", {})), "child position"},
        {"collection item without its list",
         Stream(before + Property("P", Bytes("\x0E\x02\x01\x09"))), "does not start with a list"},
        {"bytes after the root", Stream(before) + "junk", "4 bytes follow the root component"},
        // Was read as whole with the child left out, so it did not write back the same.
        {"flagged child without a class name",
         Stream(before, "\xF1" + Short("") + Short("x") + '\0' + '\0'),
         "child component without a class name"},
    };
    // Error texts are matched by substring, so only the key words of each message are pinned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const TReadResult read = ReadComponentStream(c.Stream);
        EXPECT_FALSE(read.Complete);
        EXPECT_NE(read.Error.find(c.Error), std::string::npos) << read.Error;
        ASSERT_FALSE(read.Root.Properties.empty());
        EXPECT_EQ(read.Root.Properties[0].Name, "Left");
        EXPECT_EQ(read.Root.Properties.size(), 1u); // the damaged property is left out
    }

    // Three bytes are too short for the four-byte signature, and the error names TPF0.
    const TReadResult noSignature = ReadComponentStream("TPF");
    EXPECT_FALSE(noSignature.Complete);
    EXPECT_NE(noSignature.Error.find("TPF0"), std::string::npos);
}

// Opens depth lists and closes them all. One level below kMaxNestingDepth reads; the limit itself
// is refused, which pins the boundary exactly.
TEST(ComponentStream, NestingStopsAtTheLimit) {
    auto lists = [](int depth) {
        return Stream(Property("P", std::string(depth, '\x01') + std::string(depth, '\0')));
    };
    EXPECT_TRUE(ReadComponentStream(lists(kMaxNestingDepth - 1)).Complete);
    EXPECT_FALSE(ReadComponentStream(lists(kMaxNestingDepth)).Complete);
}

// 4000 nils fit. 8 << 20 (8388608) nils are refused with an error about memory per stream byte.
// The root keeps its class name but loses P.
TEST(ComponentStream, MemoryOfTheTreeIsBoundedByTheStreamsSize) {
    // A nil is one byte in the stream and a whole value in memory: a small stream may hold some
    // thousands, eight megabytes of them would take gigabytes.
    const struct {
        size_t Nils;
        bool Fits;
    } cases[] = {{4000, true}, {size_t{8} << 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Nils);
        const TReadResult read =
            ReadComponentStream(Stream(Property("P", "\x01" + std::string(c.Nils, '\x0D') + '\0')));
        EXPECT_EQ(read.Complete, c.Fits) << read.Error;
        EXPECT_EQ(read.Root.ClassName, "TMainForm");
        EXPECT_EQ(read.Root.Properties.size(), c.Fits ? 1u : 0u);
        if (!c.Fits) {
            EXPECT_NE(read.Error.find("times its size in memory"), std::string::npos) << read.Error;
        }
    }
}

// The error lists where it happened from the innermost property outward. The child component is
// kept, with its cut property left out.
TEST(ComponentStream, ErrorsSayWhereInTheTree) {
    const std::string stream =
        Stream({}, Component("TuURLButton", "btnHome", Property("URL", "\x0C" + Int32(99) + "x")));
    const TReadResult read = ReadComponentStream(stream);
    EXPECT_EQ(read.Error, "offset 49: length 99 of a long string runs past the end of the stream, "
                          "in property URL, in component btnHome (TuURLButton), in component "
                          "MainForm (TMainForm)");
    ASSERT_EQ(read.Root.Children.size(), 1u);
    EXPECT_TRUE(read.Root.Children[0].Properties.empty());
}

// Narrow strings and long strings are converted from the stream's narrow encoding into UTF-8,
// while idents and UTF-8 strings pass through unchanged. Accessors give no value for a type they
// do not cover: AsText on binary, AsInteger on a string, AsBool on nil.
TEST(ComponentStream, TextAccessorsConvertFromTheirEncoding) {
    auto value = [](TValueType type, std::string text) {
        TValue v;
        v.Type = type;
        v.Text = std::move(text);
        return v;
    };
    EXPECT_EQ(value(TValueType::vaString, "\xD6\xD0\xCE\xC4").AsText(), "中文");
    EXPECT_EQ(value(TValueType::vaLString, "\xB7\xFE").AsText(), "服");
    EXPECT_EQ(value(TValueType::vaIdent, "ukHomePage").AsText(), "ukHomePage");
    EXPECT_EQ(value(TValueType::vaUTF8String, "中文").AsText(), "中文");
    EXPECT_FALSE(value(TValueType::vaBinary, "x").AsText());
    EXPECT_FALSE(value(TValueType::vaString, "1").AsInteger());
    EXPECT_FALSE(value(TValueType::vaNil, "").AsBool());
}

// Values built in memory, not read from a stream, must encode like read ones. -0.0 keeps its sign,
// 0.1 is rounded to a float for a single, the UTF-8 "中" is written as one UTF-16 unit, and int16
// -2 becomes FE FF.
TEST(ComponentStream, WriterEncodesValuesBuiltInMemory) {
    auto floating = [](TValueType type, double number) {
        TValue v;
        v.Type = type;
        v.Float = number;
        return v;
    };
    TValue wide;
    wide.Type = TValueType::vaWString;
    wide.Text = "中";
    TValue int16;
    int16.Type = TValueType::vaInt16;
    int16.Integer = -2;
    const struct {
        TValue Value;
        std::string Encoded;
    } cases[] = {
        {floating(TValueType::vaDouble, 2.5), "\x15" + DoubleBytes(2.5)},
        {floating(TValueType::vaDouble, -0.0), "\x15" + DoubleBytes(-0.0)},
        {floating(TValueType::vaSingle, 0.1), "\x0F" + SingleBytes(0.1f)},
        {floating(TValueType::vaExtended, 1.5), "\x05" + kExtendedOneAndAHalf},
        {floating(TValueType::vaDate, 0), "\x11" + DoubleBytes(0)},
        {wide, "\x12" + Int32(1) + Utf16(u"中")},
        {int16, "\x03\xFE\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::ToHex(WriteValue(c.Value)), test::ToHex(c.Encoded));
}

// In the extended format, a 64-bit mantissa with an explicit leading bit is followed by a 15-bit
// exponent with bias 16383, with the sign in the top bit of the last byte. For example, 0x3C01 is
// 15361, and 15361 - 16383 = -1022, the smallest normal double. 0x3BCD gives -1074, the smallest
// subnormal.
TEST(ComponentStream, ExtendedConvertsByHand) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::string Raw;
        double Value;
    } exact[] = {
        {kExtendedOneAndAHalf, 1.5},
        {LittleEndian(0x8000000000000000u, 8) + Bytes("\x00\xC0"), -2},
        {std::string(10, '\0'), 0},
        {std::string(8, '\0') + Bytes("\x00\x80"), -0.0},
        {LittleEndian(0x8000000000000000u, 8) + Bytes("\xFF\x7F"), inf},
        {LittleEndian(0x8000000000000000u, 8) + Bytes("\xFF\xFF"), -inf},
        {LittleEndian(0xC90FDAA22168C000u, 8) + Bytes("\x00\x40"), 3.141592653589793116},
        {LittleEndian(0x8000000000000000u, 8) + Bytes("\x01\x3C"), 0x1p-1022},
        {LittleEndian(0x8000000000000000u, 8) + Bytes("\xCD\x3B"), 0x1p-1074},
        {LittleEndian(0xFFFFFFFFFFFFF800u, 8) + Bytes("\xFE\x43"), 1.7976931348623157e308},
    };
    for (const auto& c : exact) {
        std::array<uint8_t, 10> raw{};
        std::memcpy(raw.data(), c.Raw.data(), raw.size());
        EXPECT_EQ(ExtendedToDouble(raw), c.Value) << test::ToHex(c.Raw);
        // signbit is checked separately because -0.0 compares equal to 0.
        EXPECT_EQ(std::signbit(ExtendedToDouble(raw)), std::signbit(c.Value));
        // Each exact case must also convert back to the very same ten bytes.
        EXPECT_EQ(test::ToHex(Raw(DoubleToExtended(c.Value))), test::ToHex(c.Raw));
    }
    // More precision than a double holds rounds to nearest; out of range goes to infinity or 0.
    auto read = [](uint64_t mantissa, uint16_t exponent) {
        // Assembles the ten bytes: the mantissa low byte first, then the exponent low byte first.
        std::array<uint8_t, 10> raw{};
        std::memcpy(raw.data(), LittleEndian(mantissa, 8).data(), 8);
        raw[8] = static_cast<uint8_t>(exponent);
        raw[9] = static_cast<uint8_t>(exponent >> 8);
        return ExtendedToDouble(raw);
    };
    // 64 one-bits at exponent 0 are just under 2, and they round up to 2.0.
    EXPECT_EQ(read(0xFFFFFFFFFFFFFFFFu, 0x3FFF), 2.0);
    // The extra bit is exactly half a double's last place above 1.0. The tie rounds to the even
    // value, 1.0.
    EXPECT_EQ(read(0x8000000000000400u, 0x3FFF), 1.0);
    // 0x7FFE gives exponent 16383, far above a double's 1023, so the result is infinity.
    EXPECT_EQ(read(0x8000000000000000u, 0x7FFE), inf);
    // 0x0001 gives exponent -16382, below the smallest subnormal, so the result is zero.
    EXPECT_EQ(read(0x8000000000000000u, 0x0001), 0.0);
    // The all-ones exponent with fraction bits set is a NaN, and it must stay NaN.
    EXPECT_TRUE(std::isnan(read(0xC000000000000000u, 0x7FFF)));
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(std::nan("")))));
}

} // namespace
} // namespace tarn::skin
