#pragma once

#include "skin/Picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::skin {

// The binary component stream that describes a skinned window: "TPF0", then the root
// component with its properties and children. All integers are little-endian.

enum class TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

struct TCollectionItem;

struct TValue {
    TValueType Type = TValueType::vaNil;
    int64_t Integer = 0;                // vaInt8/16/32/64; vaCurrency as its raw int64 (units
                                        // of 1/10000)
    double Float = 0;                   // vaSingle, vaDouble, vaDate; vaExtended converted
    std::array<uint8_t, 10> Raw{};      // the stored bytes of a floating value (4 for vaSingle,
                                        // 8 for vaDouble/vaDate, 10 for vaExtended); the writer
                                        // keeps them while they still convert to Float bit for
                                        // bit, and encodes Float otherwise
    std::string Text;                   // vaString/vaLString/vaIdent: the stored 8-bit bytes
                                        // (ANSI code page); vaUTF8String: the stored bytes;
                                        // vaWString: UTF-8
    std::string Bytes;                  // vaBinary; vaWString: the stored UTF-16LE code units,
                                        // written while they still decode to Text (a lone
                                        // surrogate survives that way)
    std::vector<std::string> Set;       // vaSet elements (identifiers)
    std::vector<TValue> List;           // vaList
    std::vector<TCollectionItem> Items; // vaCollection

    // The value as UTF-8 text for any string-like type (8-bit ones converted from the ANSI code
    // page); nullopt for other types.
    std::optional<std::string> AsText() const;
    // The value as an integer for vaInt8..vaInt64; nullopt otherwise.
    std::optional<int64_t> AsInteger() const;
    // vaTrue/vaFalse; nullopt otherwise.
    std::optional<bool> AsBool() const;
};

struct TProperty {
    std::string Name; // dotted for nested properties ("Font.Name")
    TValue Value;
};

struct TCollectionItem {
    std::optional<TValue> Order; // an integer value (vaInt8/16/32) written before the item
    std::vector<TProperty> Properties;
};

struct TComponent {
    std::optional<uint8_t> Flags;        // the whole flags byte (0xF0-0xFF) when present; its
                                         // low nibble: 1 inherited, 2 child position, 4 inline
    std::optional<TValue> ChildPosition; // the integer value that follows when Flags has 2
    std::string ClassName;
    std::string Name;
    std::vector<TProperty> Properties;
    std::vector<TComponent> Children;
};

inline constexpr uint8_t kFlagInherited = 1;
inline constexpr uint8_t kFlagChildPosition = 2;
inline constexpr uint8_t kFlagInline = 4;

// How deep lists, collections and components may nest before the reader calls it damage.
inline constexpr int kMaxNestingDepth = 64;

// How much memory the tree read from a stream may take, as a multiple of the stream's size
// (streams under kMinExpansionBase bytes count as that size). A one-byte nil value becomes a
// whole value in memory, so without a bound a few megabytes of stream could take gigabytes.
inline constexpr size_t kMaxExpansion = 16;
inline constexpr size_t kMinExpansionBase = 64 * 1024;

struct TReadResult {
    TComponent Root;       // as far as it could be read
    bool Complete = false; // the whole stream was read without a fault
    std::string Error;     // what stopped the reader, with the byte offset
};

// Reads a stream; never reads out of bounds, bounds every length, the nesting depth and the
// memory the tree takes, and never throws. On a damaged or truncated stream Root holds everything
// read before the fault: components as far as they were read, without the property whose value was
// cut. A value of an unknown type stops the reading, since nothing tells where it ends. Bytes after
// the root component are damage too.
TReadResult ReadComponentStream(std::string_view bytes);

// Writes the stream, "TPF0" included. Writing what ReadComponentStream returned for a complete
// stream gives the same bytes. Short strings (names, vaString, vaIdent, set elements) hold at
// most 255 bytes and longer ones are cut: callers that take texts from outside check first.
std::string WriteComponentStream(const TComponent& root);

// One value as it is stored after a property name, type byte first.
std::string WriteValue(const TValue& value);

// The 80-bit extended format: sign, 15-bit exponent, 64-bit mantissa with an explicit integer
// bit. Converting to double rounds the mantissa to 53 bits; converting back is exact.
double ExtendedToDouble(const std::array<uint8_t, 10>& raw);
std::array<uint8_t, 10> DoubleToExtended(double value);

// The number that the stored bytes of a vaSingle, vaDouble, vaDate or vaExtended value hold.
double FloatFromRaw(TValueType type, const std::array<uint8_t, 10>& raw);

} // namespace tarn::skin
