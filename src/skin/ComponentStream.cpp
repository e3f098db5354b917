/*
 * Reads and writes TPF0 component streams. A stream is a signature, then a root component: an
 * optional flags byte, class and name short strings, properties ending in an empty name, and
 * children ending in a zero byte. TStreamReader walks the bytes with one offset and checks each
 * length against what remains. It charges each allocation against a budget proportional to the
 * input size and caps nesting at kMaxNestingDepth. The first failure records an offset and
 * message, and enclosing readers append property and component names to it. The Put functions
 * write the tree back in the same layout.
 */
#include "skin/ComponentStream.h"

#include "config/SkinData.h"
#include "platform/CodePage.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace tarn::skin {
namespace {

using TRaw = std::array<uint8_t, 10>;

// vaDouble and vaDate fall to the default of 8 bytes. Reading and writing use the same sizes.
size_t RawSize(TValueType type) {
    switch (type) {
    case TValueType::vaSingle:
        return 4;
    case TValueType::vaExtended:
        return 10;
    default:
        return 8;
    }
}

// Called only for integer types. vaInt64 and vaCurrency both use 8 bytes.
size_t IntegerSize(TValueType type) {
    switch (type) {
    case TValueType::vaInt8:
        return 1;
    case TValueType::vaInt16:
        return 2;
    case TValueType::vaInt32:
        return 4;
    default:
        return 8; // vaInt64, vaCurrency
    }
}

// Little-endian: bytes 34 12 with size 2 give 0x1234.
uint64_t RawToUnsigned(const TRaw& raw, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(raw[i]) << (8 * i);
    return value;
}

// Keeps the low size bytes of value and leaves the rest of the array zero.
TRaw UnsignedToRaw(uint64_t value, size_t size) {
    TRaw raw{};
    for (size_t i = 0; i < size; ++i)
        raw[i] = static_cast<uint8_t>(value >> (8 * i));
    return raw;
}

uint64_t DoubleBits(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// vaDate and vaDouble are both stored as the 8 bytes of a double.
TRaw RawFromFloat(TValueType type, double value) {
    if (type == TValueType::vaExtended)
        return DoubleToExtended(value);
    if (type == TValueType::vaSingle) {
        const auto single = static_cast<float>(value);
        uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        return UnsignedToRaw(bits, 4);
    }
    return UnsignedToRaw(DoubleBits(value), 8);
}

class TStreamReader {
public:
    // The budget is kMaxExpansion times the stream size. It is never less than kMaxExpansion times
    // kMinExpansionBase, however short the stream.
    explicit TStreamReader(std::string_view bytes)
        : FBytes(bytes), FMemoryLeft(kMaxExpansion * std::max(bytes.size(), kMinExpansionBase)) {}

    // A stream shorter than the signature gives a shorter view, which cannot compare equal.
    bool ReadSignature() {
        if (FBytes.substr(0, kComponentStreamSignature.size()) != kComponentStreamSignature)
            return Fail(0, "the stream does not start with TPF0");
        FOffset = kComponentStreamSignature.size();
        return true;
    }

    // The component is charged before any byte is read, so even a stream of empty components runs
    // out of budget.
    bool ReadComponent(TComponent& component, int depth) {
        if (!Charge(sizeof(TComponent)))
            return false;
        uint8_t first = 0;
        if (!Peek(first))
            return Fail(FOffset, "the stream ends before a component");
        // A first byte with all four upper bits set is taken as a flags byte. Anything else is the
        // class name's length byte.
        if ((first & 0xF0) == 0xF0) {
            ++FOffset;
            component.Flags = first;
            // A child position follows the flags only when kFlagChildPosition is set, and must be
            // an 8-, 16- or 32-bit integer.
            if (first & kFlagChildPosition) {
                TValue position;
                if (!ReadOrderValue(position, "child position"))
                    return false;
                component.ChildPosition = std::move(position);
            }
        }
        if (!ReadShortString(component.ClassName, "class name") ||
            !ReadShortString(component.Name, "component name"))
            return false;
        // Appends context on the way out, giving messages such as "offset 57: …, in property
        // Caption, in component Form1 (TForm)".
        if (!ReadProperties(component.Properties, depth) || !ReadChildren(component, depth))
            return InComponent(component);
        return true;
    }

    // Bytes after the root make the read incomplete even though the tree itself was read whole.
    bool ExpectEnd() {
        if (FOffset == FBytes.size())
            return true;
        return Fail(FOffset,
                    std::to_string(FBytes.size() - FOffset) + " bytes follow the root component");
    }

    // Gives up on whatever was being read: an exception can only be a failed allocation.
    void Abandon(const std::exception& error) { Fail(FOffset, error.what()); }

    const std::string& Error() const { return FError; }

private:
    // Overwrites any earlier message, so the offset is always that of the latest failure. Context
    // is appended only afterwards.
    bool Fail(size_t at, const std::string& what) {
        FError = "offset " + std::to_string(at) + ": " + what;
        return false;
    }

    bool InComponent(const TComponent& component) {
        FError += ", in component " + component.Name + " (" + component.ClassName + ")";
        return false;
    }

    // Counts memory the tree is about to take against what the stream may expand to.
    bool Charge(size_t bytes) {
        // Once the budget is spent, every further charge fails, ending the read.
        if (bytes <= FMemoryLeft) {
            FMemoryLeft -= bytes;
            return true;
        }
        return Fail(FOffset, "the stream expands to more than " + std::to_string(kMaxExpansion) +
                                 " times its size in memory");
    }

    bool Peek(uint8_t& value) const {
        if (FOffset >= FBytes.size())
            return false;
        value = static_cast<uint8_t>(FBytes[FOffset]);
        return true;
    }

    // Compared with the bytes remaining rather than FOffset + count, so a huge count cannot wrap;
    // FOffset never passes the end.
    bool Take(size_t count, std::string_view& out, const char* what) {
        if (count > FBytes.size() - FOffset)
            return Fail(FOffset, std::string("the stream ends inside ") + what);
        out = FBytes.substr(FOffset, count);
        FOffset += count;
        return true;
    }

    bool ReadRaw(size_t count, TRaw& raw, const char* what) {
        std::string_view bytes;
        if (!Take(count, bytes, what))
            return false;
        // Zeroing first leaves the bytes beyond count at zero, so a 4-byte single still fills the
        // 10-byte array predictably.
        raw = {};
        std::memcpy(raw.data(), bytes.data(), count);
        return true;
    }

    bool ReadSigned(size_t size, int64_t& value, const char* what) {
        TRaw raw;
        if (!ReadRaw(size, raw, what))
            return false;
        const uint64_t bits = RawToUnsigned(raw, size);
        const unsigned shift = static_cast<unsigned>(64 - 8 * size);
        // Sign extension. Example: size 2, bytes FE FF give bits 0xFFFE; shifted left 48 and
        // arithmetically back, the value is -2.
        value = static_cast<int64_t>(bits << shift) >> shift;
        return true;
    }

    // The length byte allows 0 to 255 bytes. The text is charged only after it has been found to
    // fit in the stream.
    bool ReadShortString(std::string& text, const char* what) {
        std::string_view length, bytes;
        if (!Take(1, length, what) ||
            !Take(static_cast<unsigned char>(length.front()), bytes, what) || !Charge(bytes.size()))
            return false;
        text = bytes;
        return true;
    }

    // An int32 count of units that must fit in what is left of the stream.
    bool ReadLength(size_t unit, size_t& count, const char* what) {
        const size_t at = FOffset;
        int64_t length = 0;
        if (!ReadSigned(4, length, what))
            return false;
        if (length < 0)
            return Fail(at,
                        std::string("negative length ") + std::to_string(length) + " of " + what);
        // Dividing the remainder avoids overflowing length × unit. Example: unit 2 with 10 bytes
        // left allows at most 5, so length 6 fails here before Take.
        if (static_cast<uint64_t>(length) > (FBytes.size() - FOffset) / unit)
            return Fail(at, "length " + std::to_string(length) + " of " + what +
                                " runs past the end of the stream");
        count = static_cast<size_t>(length);
        return true;
    }

    bool ReadBytes(size_t unit, std::string& out, const char* what) {
        size_t count = 0;
        std::string_view bytes;
        if (!ReadLength(unit, count, what) || !Take(count * unit, bytes, what) ||
            !Charge(bytes.size()))
            return false;
        out = bytes;
        return true;
    }

    // A collection item's order and a child position: an integer of at most 32 bits.
    bool ReadOrderValue(TValue& value, const char* what) {
        // The type byte is peeked, not taken, so a failure's offset points at it. It is consumed
        // only once it is known to be an integer type.
        const size_t at = FOffset;
        uint8_t type = 0;
        if (!Peek(type))
            return Fail(at, std::string("the stream ends before the ") + what);
        value.Type = static_cast<TValueType>(type);
        if (value.Type != TValueType::vaInt8 && value.Type != TValueType::vaInt16 &&
            value.Type != TValueType::vaInt32)
            return Fail(at, std::string("the ") + what + " is not an integer (value type " +
                                std::to_string(type) + ")");
        ++FOffset;
        return ReadSigned(IntegerSize(value.Type), value.Integer, what);
    }

    bool TooDeep(int depth) {
        // The root is depth 0. A child, list or collection fails when its own depth would reach
        // kMaxNestingDepth.
        if (depth < kMaxNestingDepth)
            return false;
        Fail(FOffset, "nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
        return true;
    }

    // Properties until an empty name. A property whose value cannot be read is left out.
    bool ReadProperties(std::vector<TProperty>& properties, int depth) {
        for (;;) {
            std::string name;
            if (!ReadShortString(name, "a property name"))
                return false;
            if (name.empty())
                return true;
            // Each property is charged before its value is read, so long runs of tiny properties
            // also draw on the budget.
            if (!Charge(sizeof(TProperty)))
                return false;
            TValue value;
            if (!ReadValue(value, depth)) {
                FError += ", in property " + name;
                return false;
            }
            properties.push_back({std::move(name), std::move(value)});
        }
    }

    bool ReadChildren(TComponent& component, int depth) {
        for (;;) {
            uint8_t next = 0;
            if (!Peek(next))
                return Fail(FOffset, "the stream ends before the end of the children");
            // A bare zero byte ends the children and is consumed.
            if (next == 0) {
                ++FOffset;
                return true;
            }
            if (TooDeep(depth + 1))
                return false;
            TComponent child;
            const size_t childAt = FOffset;
            // A child whose class name was read is kept even when its read failed, so a partial
            // tree shows where reading stopped.
            const bool read = ReadComponent(child, depth + 1);
            const bool named = !child.ClassName.empty();
            if (named)
                component.Children.push_back(std::move(child));
            if (!read)
                return false;
            // Only a flags byte can put a child without a class here (a bare zero ends the
            // children); nothing could be made of it, and dropping it would pass a damaged
            // stream as whole.
            if (!named)
                return Fail(childAt, "a child component without a class name");
        }
    }

    bool ReadValue(TValue& value, int depth) {
        const size_t at = FOffset;
        std::string_view typeByte;
        if (!Take(1, typeByte, "a value"))
            return false;
        const auto type = static_cast<uint8_t>(typeByte.front());
        // Any byte numbered above vaDouble is rejected before the cast to the enumeration.
        if (type > static_cast<uint8_t>(TValueType::vaDouble))
            return Fail(at, "unknown value type " + std::to_string(type));
        value.Type = static_cast<TValueType>(type);
        switch (value.Type) {
        case TValueType::vaNull:
        case TValueType::vaNil:
        case TValueType::vaFalse:
        case TValueType::vaTrue:
            return true;
        case TValueType::vaList:
            return ReadList(value, depth);
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
        case TValueType::vaInt64:
        case TValueType::vaCurrency:
            return ReadSigned(IntegerSize(value.Type), value.Integer, "an integer");
        case TValueType::vaExtended:
        case TValueType::vaSingle:
        case TValueType::vaDouble:
        case TValueType::vaDate:
            if (!ReadRaw(RawSize(value.Type), value.Raw, "a floating-point value"))
                return false;
            // Raw keeps the exact bytes and Float the decoded value. PutValue compares the two to
            // decide which to write.
            value.Float = FloatFromRaw(value.Type, value.Raw);
            return true;
        case TValueType::vaString:
        case TValueType::vaIdent:
            return ReadShortString(value.Text, "a short string");
        case TValueType::vaBinary:
            return ReadBytes(1, value.Bytes, "a binary value");
        case TValueType::vaLString:
            return ReadBytes(1, value.Text, "a long string");
        case TValueType::vaUTF8String:
            return ReadBytes(1, value.Text, "a UTF-8 string");
        case TValueType::vaWString:
            if (!ReadBytes(2, value.Bytes, "a wide string"))
                return false;
            // Bytes keep the UTF-16LE units and Text the UTF-8 form. The converted text is charged
            // as well.
            value.Text = Utf16ToUtf8(Utf16FromLeBytes(value.Bytes));
            return Charge(value.Text.size());
        case TValueType::vaSet:
            return ReadSet(value);
        case TValueType::vaCollection:
            return ReadCollection(value, depth);
        }
        return false;
    }

    bool ReadList(TValue& value, int depth) {
        if (TooDeep(depth + 1))
            return false;
        for (;;) {
            uint8_t next = 0;
            // At the end of the stream the loop falls through to ReadValue, whose Take reports the
            // stream ending inside a value.
            if (Peek(next) && next == 0) {
                ++FOffset;
                return true;
            }
            if (!Charge(sizeof(TValue)))
                return false;
            TValue item;
            if (!ReadValue(item, depth + 1))
                return false;
            value.List.push_back(std::move(item));
        }
    }

    // A set's elements are short strings ended by an empty one. Strings cannot nest, so no depth
    // applies.
    bool ReadSet(TValue& value) {
        for (;;) {
            std::string element;
            if (!Charge(sizeof(std::string)) || !ReadShortString(element, "a set"))
                return false;
            if (element.empty())
                return true;
            value.Set.push_back(std::move(element));
        }
    }

    bool ReadCollection(TValue& value, int depth) {
        if (TooDeep(depth + 1))
            return false;
        for (;;) {
            uint8_t next = 0;
            if (!Peek(next))
                return Fail(FOffset, "the stream ends inside a collection");
            if (next == 0) {
                ++FOffset;
                return true;
            }
            if (!Charge(sizeof(TCollectionItem)))
                return false;
            TCollectionItem item;
            // An item starting with the vaList byte itself has no order. Any other byte must begin
            // an 8-, 16- or 32-bit order value.
            if (next != static_cast<uint8_t>(TValueType::vaList)) {
                TValue order;
                if (!ReadOrderValue(order, "collection item's order"))
                    return false;
                item.Order = std::move(order);
            }
            const size_t at = FOffset;
            std::string_view listByte;
            if (!Take(1, listByte, "a collection"))
                return false;
            if (listByte.front() != static_cast<char>(TValueType::vaList))
                return Fail(at, "a collection item does not start with a list");
            // Item properties are read one level deeper than the collection.
            if (!ReadProperties(item.Properties, depth + 1))
                return false;
            value.Items.push_back(std::move(item));
        }
    }

    std::string_view FBytes;
    size_t FOffset = 0;
    size_t FMemoryLeft;
    std::string FError;
};

// Little-endian. Only the low size bytes are written, so higher bits are dropped.
void PutUnsigned(std::string& out, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i)
        out += static_cast<char>(value >> (8 * i));
}

void PutShortString(std::string& out, std::string_view text) {
    // Cut to 255 bytes so the length fits its single byte.
    text = text.substr(0, 255);
    out += static_cast<char>(text.size());
    out += text;
}

void PutLongBytes(std::string& out, std::string_view bytes, size_t unit) {
    // The count is in units. Wide strings write their byte length divided by 2.
    PutUnsigned(out, bytes.size() / unit, 4);
    out += bytes;
}

void PutValue(std::string& out, const TValue& value);

void PutProperties(std::string& out, const std::vector<TProperty>& properties) {
    for (const auto& property : properties) {
        PutShortString(out, property.Name);
        PutValue(out, property.Value);
    }
    // The zero byte reads back as an empty property name, ending the list.
    out += '\0';
}

void PutValue(std::string& out, const TValue& value) {
    out += static_cast<char>(value.Type);
    switch (value.Type) {
    case TValueType::vaNull:
    case TValueType::vaNil:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
        return;
    case TValueType::vaList:
        for (const auto& item : value.List)
            PutValue(out, item);
        out += '\0';
        return;
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
    case TValueType::vaCurrency:
        // Written in the type's width. A value outside it keeps only its low bytes: 300 as vaInt8
        // writes 0x2C.
        PutUnsigned(out, static_cast<uint64_t>(value.Integer), IntegerSize(value.Type));
        return;
    case TValueType::vaExtended:
    case TValueType::vaSingle:
    case TValueType::vaDouble:
    case TValueType::vaDate: {
        // When Float still matches what Raw decodes to, bit for bit, the original bytes are
        // written back unchanged. Otherwise the value is re-encoded from Float.
        const bool keepRaw =
            DoubleBits(FloatFromRaw(value.Type, value.Raw)) == DoubleBits(value.Float);
        const TRaw raw = keepRaw ? value.Raw : RawFromFloat(value.Type, value.Float);
        out.append(reinterpret_cast<const char*>(raw.data()), RawSize(value.Type));
        return;
    }
    case TValueType::vaString:
    case TValueType::vaIdent:
        PutShortString(out, value.Text);
        return;
    case TValueType::vaBinary:
        PutLongBytes(out, value.Bytes, 1);
        return;
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
        PutLongBytes(out, value.Text, 1);
        return;
    case TValueType::vaWString: {
        std::u16string units = Utf16FromLeBytes(value.Bytes);
        // The stored units are written back unless Text was changed since they were read, in which
        // case Text is re-encoded.
        if (Utf16ToUtf8(units) != value.Text)
            units = Utf8ToUtf16(value.Text);
        PutLongBytes(out, Utf16LeBytes(units), 2);
        return;
    }
    case TValueType::vaSet:
        for (const auto& element : value.Set)
            PutShortString(out, element);
        out += '\0';
        return;
    case TValueType::vaCollection:
        for (const auto& item : value.Items) {
            // An absent order writes nothing, and the reader then sees the vaList byte first.
            if (item.Order)
                PutValue(out, *item.Order);
            out += static_cast<char>(TValueType::vaList);
            PutProperties(out, item.Properties);
        }
        out += '\0';
        return;
    }
}

void PutComponent(std::string& out, const TComponent& component) {
    // Flags are written only when present. A set kFlagChildPosition with no position stored writes
    // a vaInt8 zero so the reader finds the integer it expects.
    if (component.Flags) {
        out += static_cast<char>(*component.Flags);
        if (*component.Flags & kFlagChildPosition) {
            TValue zero;
            zero.Type = TValueType::vaInt8;
            PutValue(out, component.ChildPosition.value_or(zero));
        }
    }
    PutShortString(out, component.ClassName);
    PutShortString(out, component.Name);
    PutProperties(out, component.Properties);
    for (const auto& child : component.Children)
        PutComponent(out, child);
    out += '\0';
}

} // namespace

// Short, long and identifier strings pass through AnsiToUtf8. Wide and UTF-8 strings are already
// held as UTF-8.
std::optional<std::string> TValue::AsText() const {
    switch (Type) {
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaIdent:
        return AnsiToUtf8(Text);
    case TValueType::vaWString:
    case TValueType::vaUTF8String:
        return Text;
    default:
        return std::nullopt;
    }
}

// vaCurrency is not returned, even though its Integer is filled like the others.
std::optional<int64_t> TValue::AsInteger() const {
    switch (Type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
        return Integer;
    default:
        return std::nullopt;
    }
}

std::optional<bool> TValue::AsBool() const {
    if (Type == TValueType::vaTrue || Type == TValueType::vaFalse)
        return Type == TValueType::vaTrue;
    return std::nullopt;
}

// An exception leaves Complete false. The partial Root is still returned with the error text.
TReadResult ReadComponentStream(std::string_view bytes) {
    TReadResult result;
    TStreamReader reader(bytes);
    try {
        result.Complete =
            reader.ReadSignature() && reader.ReadComponent(result.Root, 0) && reader.ExpectEnd();
    } catch (const std::exception& error) {
        reader.Abandon(error);
    }
    result.Error = reader.Error();
    return result;
}

std::string WriteComponentStream(const TComponent& root) {
    std::string out(kComponentStreamSignature);
    PutComponent(out, root);
    return out;
}

std::string WriteValue(const TValue& value) {
    std::string out;
    PutValue(out, value);
    return out;
}

// vaDouble and vaDate decode the 8 bytes as a double, vaSingle the low 4 as a float.
double FloatFromRaw(TValueType type, const std::array<uint8_t, 10>& raw) {
    if (type == TValueType::vaExtended)
        return ExtendedToDouble(raw);
    if (type == TValueType::vaSingle) {
        const auto bits = static_cast<uint32_t>(RawToUnsigned(raw, 4));
        float single = 0;
        std::memcpy(&single, &bits, sizeof single);
        return single;
    }
    const uint64_t bits = RawToUnsigned(raw, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An extended value has a 64-bit mantissa with an explicit integer bit and a 15-bit exponent
// biased by 16383. Example: mantissa 0x8000000000000000 with exponent 16383 gives 2^63 × 2^-63 =
// 1. Exponents outside double's range become infinity or zero through ldexp.
double ExtendedToDouble(const std::array<uint8_t, 10>& raw) {
    const uint64_t mantissa = RawToUnsigned(raw, 8);
    const unsigned signAndExponent = raw[8] | (raw[9] << 8);
    const int exponent = static_cast<int>(signAndExponent & 0x7FFF);
    double magnitude = 0;
    if (exponent == 0x7FFF) // the integer bit does not count here
        magnitude = (mantissa << 1) == 0 ? INFINITY : NAN;
    else
        magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (signAndExponent & 0x8000) ? -magnitude : magnitude;
}

// Example: 1.0 gives fraction 0.5 and exponent 1, so the mantissa is 2^63 (0x8000000000000000) and
// the stored exponent 1 + 16382 = 16383. Zero keeps only its sign bit.
std::array<uint8_t, 10> DoubleToExtended(double value) {
    uint64_t mantissa = 0;
    unsigned signAndExponent = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value)) {
        signAndExponent |= 0x7FFF;
        // NaN is written with the integer bit and the top fraction bit set.
        mantissa = 0xC000000000000000u;
    } else if (std::isinf(value)) {
        signAndExponent |= 0x7FFF;
        mantissa = 0x8000000000000000u;
    } else if (value != 0) {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent); // in [0.5, 1)
        mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
        signAndExponent |= static_cast<unsigned>(exponent + 16382);
    }
    TRaw raw = UnsignedToRaw(mantissa, 8);
    raw[8] = static_cast<uint8_t>(signAndExponent);
    raw[9] = static_cast<uint8_t>(signAndExponent >> 8);
    return raw;
}

} // namespace tarn::skin
