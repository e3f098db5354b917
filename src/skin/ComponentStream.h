#pragma once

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
    int64_t Integer = 0;              // vaInt8/16/32/64; vaCurrency as its raw int64
    double Float = 0;                 // vaSingle, vaDouble, vaDate; vaExtended converted
    std::array<uint8_t, 10> Raw{};    // vaExtended: the stored 80-bit bytes, kept for writing
    std::string Text;                 // vaString/vaLString/vaIdent: the stored 8-bit bytes
                                      // (ANSI code page); vaWString/vaUTF8String: UTF-8
    std::string Bytes;                // vaBinary
    std::vector<std::string> Set;     // vaSet elements (identifiers)
    std::vector<TValue> List;         // vaList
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
    std::optional<TValue> Order; // an integer value written before the item, when present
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

struct TReadResult {
    TComponent Root;       // as far as it could be read
    bool Complete = false; // the whole stream was read without a fault
    std::string Error;     // what stopped the reader, with the byte offset
};

// Reads a stream; never reads out of bounds, bounds every length and the nesting depth. On a
// damaged or truncated stream Root holds everything read before the fault.
TReadResult ReadComponentStream(std::string_view bytes);

// Writes the stream, "TPF0" included. Writing what ReadComponentStream returned for a complete
// stream gives the same bytes.
std::string WriteComponentStream(const TComponent& root);

// The image file bytes inside a picture property's stored value: a short-string graphic class
// name followed by the image bytes, optionally behind a 32-bit size, or the bare image bytes.
// Recognises PNG, GIF, JPEG, BMP and icon signatures; nullopt when no image is found.
std::optional<std::string> ExtractPictureBytes(std::string_view stored);

} // namespace tarn::skin
