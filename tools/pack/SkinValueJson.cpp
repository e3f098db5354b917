#include "SkinValueJson.h"

#include "config/Base64.h"
#include "config/TarnSettings.h"
#include "platform/CodePage.h"
#include "text/Hex.h"
#include "text/Utf8.h"

#include <cmath>
#include <limits>
#include <optional>

namespace tarn::skin {
namespace {

using V = TValueType;

// The single exception type lets Within and the callers in SkinDescription.cpp catch refusals and
// prefix their place.
[[noreturn]] void Refuse(const std::string& message) {
    throw TSkinDescriptionError(message);
}

// Runs part of a compilation and puts where it was in front of any complaint.
template <typename F> auto Within(const std::string& where, F&& part) {
    try {
        return part();
    } catch (const TSkinDescriptionError& error) {
        Refuse(where + ": " + error.what());
    }
}

// An odd digit count is checked first so that it gets its own message. Any other failure of
// BytesFromHex is reported as a bad digit.
std::string FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0)
        Refuse("\"hex\" " + Quoted(hex) + " has an odd number of digits");
    std::optional<std::string> bytes = BytesFromHex(hex);
    if (!bytes)
        Refuse("\"hex\" " + Quoted(hex) + " holds a character that is not a hexadecimal digit");
    return *bytes;
}

// This decides the plain string type in ValueFromJson: any byte of 0x80 or above makes the text a
// wide string.
bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

const std::string& StringOf(const TJson& json, const char* what) {
    if (!json.is_string())
        Refuse(std::string(what) + " must be a JSON string");
    return json.get_ref<const std::string&>();
}

// Short, long, identifier and set texts are stored as code page bytes. A text that code page
// cannot hold is refused, with a pointer to the "hex" form, which takes the bytes as given.
std::string AnsiOf(const std::string& text) {
    auto ansi = Utf8ToAnsi(text);
    if (!ansi)
        Refuse(Quoted(text) + " cannot be written in code page " + settings::kAnsiCodePage +
               "; give its bytes as \"hex\"");
    return *ansi;
}

// The bytes come back unchanged. PropertiesFromJson calls this only for the length check.
std::string ShortText(std::string bytes, const char* what) {
    if (bytes.size() > 255)
        Refuse(std::string(what) + " is " + std::to_string(bytes.size()) +
               " bytes long; a short string holds at most 255");
    return bytes;
}

TValue Make(TValueType type) {
    TValue value;
    value.Type = type;
    return value;
}

TValue IntegerValue(TValueType type, int64_t integer) {
    TValue value = Make(type);
    value.Integer = integer;
    return value;
}

// The ranges are -2^(bits-1) up to 2^(bits-1) - 1. For example, 127 gives vaInt8, 200 gives
// vaInt16, -32768 gives vaInt16, and 2147483648 falls through to vaInt64.
TValue SmallestInteger(int64_t integer) {
    for (auto [type, bits] : {std::pair{V::vaInt8, 8}, {V::vaInt16, 16}, {V::vaInt32, 32}}) {
        const int64_t limit = int64_t{1} << (bits - 1);
        if (integer >= -limit && integer < limit)
            return IntegerValue(type, integer);
    }
    return IntegerValue(V::vaInt64, integer);
}

// An unsigned value above INT64_MAX, such as 9223372036854775808, is caught first because
// get<int64_t> cannot hold it. is_number_integer is true for both signed and unsigned JSON
// numbers, so only floats like 1.0 fail the second test.
int64_t IntegerOf(const TJson& json) {
    if (json.is_number_unsigned() &&
        json.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        Refuse(json.dump() + " is larger than a 64-bit integer");
    if (!json.is_number_integer())
        Refuse(json.dump() + " is not an integer");
    return json.get<int64_t>();
}

TValue FloatValue(TValueType type, double number) {
    TValue value = Make(type);
    value.Float = number;
    return value;
}

struct TTypedForm {
    const char* Name;
    TValueType Type;
};

// These are the names "type" accepts and TypedName gives back. A stream type absent here, such as
// vaList, has no name, and TypedName returns "" for it.
constexpr TTypedForm kTypedForms[] = {
    {"null", V::vaNull},         {"int8", V::vaInt8},       {"int16", V::vaInt16},
    {"int32", V::vaInt32},       {"int64", V::vaInt64},     {"extended", V::vaExtended},
    {"single", V::vaSingle},     {"double", V::vaDouble},   {"date", V::vaDate},
    {"currency", V::vaCurrency}, {"string", V::vaString},   {"ident", V::vaIdent},
    {"lstring", V::vaLString},   {"wstring", V::vaWString}, {"utf8string", V::vaUTF8String},
};

const char* TypedName(TValueType type) {
    for (const auto& form : kTypedForms)
        if (form.Type == type)
            return form.Name;
    return "";
}

TValue TextValue(TValueType type, std::string text) {
    TValue value = Make(type);
    value.Text = std::move(text);
    return value;
}

// {"type": NAME, "value": ...} or {"type": NAME, "hex": "..."}.
TValue TypedValue(const TJson& json) {
    const std::string& name = StringOf(json["type"], "\"type\"");
    const TTypedForm* form = nullptr;
    for (const auto& candidate : kTypedForms)
        if (name == candidate.Name)
            form = &candidate;
    if (!form) {
        std::string known;
        for (const auto& candidate : kTypedForms)
            known += std::string(known.empty() ? "" : ", ") + candidate.Name;
        Refuse("unknown type " + Quoted(name) + " (known: " + known + ")");
    }
    for (const auto& [key, ignored] : json.items())
        if (key != "type" && key != "value" && key != "hex")
            Refuse("unknown key " + Quoted(key) + " in a typed value");
    // The null type takes neither key. Every other type needs exactly one of "value" and "hex", so
    // giving both is refused, as is giving neither.
    const bool hasValue = json.contains("value"), hasHex = json.contains("hex");
    if (form->Type == V::vaNull) {
        if (hasValue || hasHex)
            Refuse("type \"null\" takes neither \"value\" nor \"hex\"");
        return Make(V::vaNull);
    }
    if (hasValue == hasHex)
        Refuse("type " + Quoted(name) + " needs either \"value\" or \"hex\"");
    const TJson& given = hasValue ? json["value"] : json["hex"];
    // "hex" is decoded here for every type, so a malformed "hex" is reported even for integer
    // types, which then refuse "hex" anyway.
    const std::string hex = hasHex ? FromHex(StringOf(given, "\"hex\"")) : std::string();

    switch (form->Type) {
    case V::vaInt8:
    case V::vaInt16:
    case V::vaInt32:
    case V::vaInt64: {
        if (hasHex)
            Refuse("type " + Quoted(name) + " takes a \"value\"");
        const int64_t integer = IntegerOf(given);
        // The smallest fitting type is ranked against the named one by their order in TValueType.
        // So {"type": "int8", "value": 200}, whose smallest type is vaInt16, is refused.
        if (SmallestInteger(integer).Type > form->Type)
            Refuse(given.dump() + " does not fit type " + Quoted(name));
        return IntegerValue(form->Type, integer);
    }
    case V::vaExtended:
    case V::vaSingle:
    case V::vaDouble:
    case V::vaDate: {
        // These are the stored widths: 4 bytes for single, 10 for extended, and 8 for double and
        // date.
        const size_t size = form->Type == V::vaSingle ? 4 : form->Type == V::vaExtended ? 10 : 8;
        if (hasHex) {
            if (hex.size() != size)
                Refuse("\"hex\" of type " + Quoted(name) + " holds " + std::to_string(size) +
                       " bytes");
            TValue value = Make(form->Type);
            // The raw bytes are kept and Float is derived from them. The exact stored bits
            // therefore come back on writing, including extended values that a double cannot show
            // exactly.
            std::copy(hex.begin(), hex.end(), value.Raw.begin());
            value.Float = FloatFromRaw(form->Type, value.Raw);
            return value;
        }
        if (!given.is_number())
            Refuse(given.dump() + " is not a number");
        return FloatValue(form->Type, given.get<double>());
    }
    case V::vaCurrency: {
        if (hasHex) {
            if (hex.size() != 8)
                Refuse("\"hex\" of a currency holds 8 bytes");
            int64_t raw = 0;
            for (size_t i = 0; i < 8; ++i)
                raw |= static_cast<int64_t>(static_cast<unsigned char>(hex[i])) << (8 * i);
            return IntegerValue(V::vaCurrency, raw);
        }
        if (!given.is_number())
            Refuse(given.dump() + " is not a number");
        // Currency is held as an integer count of ten-thousandths. 1.2345 becomes 12345, and
        // 1.23456 rounds to 12346.
        const double scaled = std::round(given.get<double>() * 10000);
        // This bounds the cast to int64. A NaN also fails the comparison and is refused.
        if (!(std::fabs(scaled) < 0x1p63))
            Refuse(given.dump() + " is out of the range of a currency");
        return IntegerValue(V::vaCurrency, static_cast<int64_t>(scaled));
    }
    case V::vaString:
    case V::vaIdent:
        return TextValue(
            form->Type, ShortText(hasHex ? hex : AnsiOf(StringOf(given, "\"value\"")), "the text"));
    case V::vaLString:
        return TextValue(V::vaLString, hasHex ? hex : AnsiOf(StringOf(given, "\"value\"")));
    case V::vaUTF8String:
        // UTF-8 strings keep the JSON text as it is, with no code page conversion.
        return TextValue(V::vaUTF8String, hasHex ? hex : StringOf(given, "\"value\""));
    case V::vaWString: {
        TValue value = Make(V::vaWString);
        if (!hasHex) {
            value.Text = StringOf(given, "\"value\"");
            return value;
        }
        if (hex.size() % 2 != 0)
            Refuse("\"hex\" of a wide string holds whole UTF-16 code units");
        // Bytes keeps the exact UTF-16 bytes and Text holds their UTF-8 reading. This lets code
        // units that do not convert cleanly still round trip.
        value.Bytes = hex;
        value.Text = Utf16ToUtf8(Utf16FromLeBytes(hex));
        return value;
    }
    default:
        Refuse("type " + Quoted(name) + " has no typed form");
    }
}

// Each element is either a string converted to the code page or {"hex": "..."} giving the bytes
// directly. An element is refused when it is empty or longer than 255 bytes.
TValue SetValue(const TJson& elements) {
    if (!elements.is_array())
        Refuse("\"set\" must be an array of identifiers");
    TValue value = Make(V::vaSet);
    for (const auto& element : elements) {
        std::string bytes;
        if (element.is_object() && element.size() == 1 && element.contains("hex"))
            bytes = FromHex(StringOf(element["hex"], "\"hex\""));
        else
            bytes = AnsiOf(StringOf(element, "a set element"));
        if (bytes.empty())
            Refuse("a set element is empty");
        value.Set.push_back(ShortText(std::move(bytes), "a set element"));
    }
    return value;
}

// An item's "order" and "properties" are compiled one level deeper than the collection and may
// come in any order. An item without "properties" has an empty property list.
TValue CollectionValue(const TJson& items, const TImageLoader& loadImage, int depth) {
    if (!items.is_array())
        Refuse("\"collection\" must be an array of items");
    TValue value = Make(V::vaCollection);
    for (size_t i = 0; i < items.size(); ++i)
        Within("collection item " + std::to_string(i), [&] {
            const TJson& item = items[i];
            if (!item.is_object())
                Refuse("an item must be a JSON object");
            TCollectionItem compiled;
            for (const auto& member : item.items()) {
                const std::string& key = member.key();
                const TJson& given = member.value();
                if (key == "order") {
                    TValue order = Within(
                        "\"order\"", [&] { return ValueFromJson(given, loadImage, depth + 1); });
                    if (order.Type != V::vaInt8 && order.Type != V::vaInt16 &&
                        order.Type != V::vaInt32)
                        Refuse("\"order\" must be an integer of at most 32 bits");
                    compiled.Order = std::move(order);
                } else if (key == "properties") {
                    compiled.Properties = PropertiesFromJson(given, loadImage, depth + 1);
                } else {
                    Refuse("unknown key " + Quoted(key) +
                           " (an item has \"order\" and \"properties\")");
                }
            }
            value.Items.push_back(std::move(compiled));
        });
    return value;
}

TValue ImageValue(const TJson& fileName, const TImageLoader& loadImage) {
    const std::string& name = StringOf(fileName, "\"image\"");
    // StorePicture turns the file into the form a picture property stores. A nullopt result means
    // the file was not recognised as an image.
    auto stored = StorePicture(loadImage(name));
    if (!stored)
        Refuse("image file " + Quoted(name) + " is not a PNG, GIF, JPEG, BMP or ICO image");
    TValue value = Make(V::vaBinary);
    value.Bytes = std::move(*stored);
    return value;
}

// A "type" key always means a typed value, whatever other keys are present; TypedValue then
// refuses any key it does not know. Every other object value has exactly one key.
TValue ObjectValue(const TJson& json, const TImageLoader& loadImage, int depth) {
    if (json.contains("type"))
        return TypedValue(json);
    if (json.size() != 1)
        Refuse("an object value has exactly one of the keys \"ident\", \"set\", \"collection\", "
               "\"image\", \"binary\" or \"type\"");
    const std::string& key = json.begin().key();
    const TJson& given = json.begin().value();
    if (key == "ident")
        return TextValue(V::vaIdent,
                         ShortText(AnsiOf(StringOf(given, "\"ident\"")), "the identifier"));
    if (key == "set")
        return SetValue(given);
    if (key == "collection")
        return CollectionValue(given, loadImage, depth);
    if (key == "image")
        return ImageValue(given, loadImage);
    if (key == "binary") {
        auto bytes = Base64Decode(StringOf(given, "\"binary\""));
        if (!bytes)
            Refuse("\"binary\" is not Base64 text");
        TValue value = Make(V::vaBinary);
        value.Bytes = std::move(*bytes);
        return value;
    }
    Refuse("unknown key " + Quoted(key) + " in an object value");
}

// Describing values.

// Whether a candidate description, written out and read back as JSON text, compiles to the
// same stored value.
bool CompilesBackTo(const TJson& candidate, const std::string& stored) {
    try {
        const TJson reread =
            TJson::parse(candidate.dump(-1, ' ', false, TJson::error_handler_t::replace));
        return WriteValue(ValueFromJson(reread, [](const std::string&) -> std::string {
                   Refuse("no image here");
               })) == stored;
    } catch (const std::exception&) {
        return false;
    }
}

TJson Typed(TValueType type, const char* key, TJson given) {
    return TJson{{"type", TypedName(type)}, {key, std::move(given)}};
}

// What "hex" holds: the stored bytes of a number, the bytes of a text without its length.
std::string StoredBytes(const TValue& value) {
    size_t length = 0;
    if (value.Type == V::vaString || value.Type == V::vaIdent)
        length = 1;
    else if (value.Type == V::vaLString || value.Type == V::vaWString ||
             value.Type == V::vaUTF8String)
        length = 4;
    return WriteValue(value).substr(1 + length);
}

// The plain, then the typed, then the "hex" form of a scalar: the first that compiles back.
TJson ScalarToJson(const TValue& value) {
    std::vector<TJson> candidates;
    switch (value.Type) {
    case V::vaNull:
        candidates.push_back(TJson{{"type", "null"}});
        break;
    case V::vaInt8:
    case V::vaInt16:
    case V::vaInt32:
    case V::vaInt64:
        candidates.push_back(value.Integer);
        candidates.push_back(Typed(value.Type, "value", value.Integer));
        break;
    case V::vaExtended:
        // Only vaExtended gets a plain candidate, because a plain JSON float always compiles to
        // vaExtended.
        candidates.push_back(value.Float);
        [[fallthrough]];
    case V::vaSingle:
    case V::vaDouble:
    case V::vaDate:
        candidates.push_back(Typed(value.Type, "value", value.Float));
        break;
    case V::vaCurrency:
        candidates.push_back(
            Typed(value.Type, "value", static_cast<double>(value.Integer) / 10000));
        break;
    case V::vaString:
    case V::vaLString:
    case V::vaWString:
    case V::vaUTF8String: {
        const std::string text = *value.AsText();
        candidates.push_back(text);
        candidates.push_back(Typed(value.Type, "value", text));
        break;
    }
    case V::vaIdent:
        candidates.push_back(TJson{{"ident", *value.AsText()}});
        break;
    default:
        break;
    }
    const std::string stored = WriteValue(value);
    for (auto& candidate : candidates)
        if (CompilesBackTo(candidate, stored))
            return std::move(candidate);
    return Typed(value.Type, "hex", HexText(StoredBytes(value)));
}

// An element is written as text only when converting that text back to the code page gives the
// same bytes. Otherwise it is written as {"hex": ...}.
TJson SetToJson(const TValue& value) {
    TJson elements = TJson::array();
    for (const auto& element : value.Set) {
        const std::string text = AnsiToUtf8(element);
        if (Utf8ToAnsi(text) == element)
            elements.push_back(text);
        else
            elements.push_back(TJson{{"hex", HexText(element)}});
    }
    return TJson{{"set", std::move(elements)}};
}

TJson BinaryToJson(const TValue& value, const std::string& hint, const TImageSaver& saveImage) {
    // The value is saved as an image file only when storing the extracted image again reproduces
    // the stored bytes exactly. Otherwise the bytes go out as Base64.
    if (auto image = ExtractPictureBytes(value.Bytes); image && StorePicture(*image) == value.Bytes)
        return TJson{{"image", saveImage(hint, *image, *SniffImage(*image))}};
    return TJson{{"binary", Base64Encode(value.Bytes)}};
}

} // namespace

// Any byte sequence that does not survive the round trip through UTF-16 unchanged counts as not
// UTF-8.
bool IsUtf8(const std::string& text) {
    return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

// The replace handler keeps a name with invalid bytes from throwing while an error message is
// being built.
std::string Quoted(const std::string& text) {
    return TJson(text).dump(-1, ' ', false, TJson::error_handler_t::replace);
}

// Each JSON type has one fixed stream type. null gives vaNil and booleans give vaTrue or vaFalse.
// Integers take the smallest integer type and floats give vaExtended. Non-ASCII strings give
// vaWString; ASCII strings give vaString up to 255 bytes and vaLString beyond. Arrays give vaList
// with their items one level deeper, and objects go to ObjectValue.
TValue ValueFromJson(const TJson& json, const TImageLoader& loadImage, int depth) {
    if (depth >= kMaxNestingDepth)
        Refuse("values nest deeper than " + std::to_string(kMaxNestingDepth) +
               " levels, more than the launcher reads");
    switch (json.type()) {
    case TJson::value_t::null:
        return Make(V::vaNil);
    case TJson::value_t::boolean:
        return Make(json.get<bool>() ? V::vaTrue : V::vaFalse);
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned:
        return SmallestInteger(IntegerOf(json));
    case TJson::value_t::number_float:
        return FloatValue(V::vaExtended, json.get<double>());
    case TJson::value_t::string: {
        const std::string& text = json.get_ref<const std::string&>();
        if (!IsAscii(text))
            return TextValue(V::vaWString, text);
        return TextValue(text.size() <= 255 ? V::vaString : V::vaLString, text);
    }
    case TJson::value_t::array: {
        TValue value = Make(V::vaList);
        for (size_t i = 0; i < json.size(); ++i)
            value.List.push_back(Within("list item " + std::to_string(i), [&] {
                return ValueFromJson(json[i], loadImage, depth + 1);
            }));
        return value;
    }
    case TJson::value_t::object:
        return ObjectValue(json, loadImage, depth);
    default:
        Refuse("a value cannot be " + json.dump());
    }
}

// The object form keeps key order, since TJson is ordered_json. The array form of {"name",
// "value"} entries can repeat a name. Names must be non-empty and at most 255 bytes.
std::vector<TProperty> PropertiesFromJson(const TJson& json, const TImageLoader& loadImage,
                                          int depth) {
    std::vector<TProperty> properties;
    auto add = [&](const std::string& name, const TJson& value) {
        Within("property " + Quoted(name), [&] {
            if (name.empty())
                Refuse("a property name is empty");
            ShortText(name, "the property name");
            properties.push_back({name, ValueFromJson(value, loadImage, depth)});
        });
    };
    if (json.is_object()) {
        for (const auto& [name, value] : json.items())
            add(name, value);
    } else if (json.is_array()) {
        for (const auto& entry : json) {
            if (!entry.is_object() || entry.size() != 2 || !entry.contains("name") ||
                !entry.contains("value"))
                Refuse("\"properties\" given as an array holds {\"name\": ..., \"value\": ...} "
                       "objects");
            add(StringOf(entry["name"], "a property name"), entry["value"]);
        }
    } else {
        Refuse("\"properties\" must be a JSON object or an array");
    }
    return properties;
}

// hint grows by ".index" for list and collection items, so a picture in a collection item gets a
// hint such as "lst.Items.0.Picture".
TJson ValueToJson(const TValue& value, const std::string& hint, const TImageSaver& saveImage) {
    switch (value.Type) {
    case V::vaNil:
        return nullptr;
    case V::vaFalse:
    case V::vaTrue:
        return value.Type == V::vaTrue;
    case V::vaList: {
        TJson list = TJson::array();
        for (size_t i = 0; i < value.List.size(); ++i)
            list.push_back(ValueToJson(value.List[i], hint + "." + std::to_string(i), saveImage));
        return list;
    }
    case V::vaBinary:
        return BinaryToJson(value, hint, saveImage);
    case V::vaSet:
        return SetToJson(value);
    case V::vaCollection: {
        TJson items = TJson::array();
        for (size_t i = 0; i < value.Items.size(); ++i) {
            const TCollectionItem& item = value.Items[i];
            TJson described = TJson::object();
            if (item.Order)
                described["order"] = ScalarToJson(*item.Order);
            described["properties"] =
                PropertiesToJson(item.Properties, hint + "." + std::to_string(i), saveImage);
            items.push_back(std::move(described));
        }
        return TJson{{"collection", std::move(items)}};
    }
    default:
        return ScalarToJson(value);
    }
}

TJson PropertiesToJson(const std::vector<TProperty>& properties, const std::string& hint,
                       const TImageSaver& saveImage) {
    // Both forms are built side by side. Assigning into the object would let a repeated name
    // overwrite the earlier value, so the array form is returned as soon as any name repeats.
    TJson object = TJson::object();
    TJson array = TJson::array();
    bool repeated = false;
    for (const auto& property : properties) {
        if (!IsUtf8(property.Name))
            Refuse("property name " + Quoted(property.Name) + " is not UTF-8 text");
        // "Picture.Data" is the picture itself: its file is named after "Picture".
        std::string_view shortName = property.Name;
        // The size must exceed 5, so a property named just ".Data" keeps its name.
        if (shortName.size() > 5 && shortName.substr(shortName.size() - 5) == ".Data")
            shortName.remove_suffix(5);
        TJson value = ValueToJson(property.Value, hint + "." + std::string(shortName), saveImage);
        repeated = repeated || object.contains(property.Name);
        object[property.Name] = value;
        array.push_back(TJson{{"name", property.Name}, {"value", std::move(value)}});
    }
    return repeated ? array : object;
}

} // namespace tarn::skin
