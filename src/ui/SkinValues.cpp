/*
 * Turns skin property values into Qt terms. TColor integers or names become a QColor, with system
 * colours taken from a fixed table. Font sub-properties go into a QFont and a text colour. Picture
 * properties become image bytes plus a format name for Qt. All lookup tables are function-local
 * statics, and no state is shared between calls.
 */
#include "ui/SkinValues.h"

#include <algorithm>
#include <map>

namespace tarn {
namespace {

// System colours by index, as a classic desktop theme shows them.
std::optional<QColor> SystemColour(int index) {
    // A system index missing from this table falls back to a light grey in ColourFromTColor
    // instead of failing.
    static const std::map<int, QColor> kSystem = {
        {0, QColor(200, 200, 200)},  // clScrollBar
        {1, QColor(0, 0, 0)},        // clBackground
        {5, QColor(255, 255, 255)},  // clWindow
        {6, QColor(100, 100, 100)},  // clWindowFrame
        {7, QColor(0, 0, 0)},        // clMenuText
        {8, QColor(0, 0, 0)},        // clWindowText
        {13, QColor(0, 120, 215)},   // clHighlight
        {14, QColor(255, 255, 255)}, // clHighlightText
        {15, QColor(240, 240, 240)}, // clBtnFace
        {16, QColor(160, 160, 160)}, // clBtnShadow
        {17, QColor(109, 109, 109)}, // clGrayText
        {18, QColor(0, 0, 0)},       // clBtnText
        {20, QColor(255, 255, 255)}, // clBtnHighlight
        {24, QColor(255, 255, 225)}, // clInfoBk
        {23, QColor(0, 0, 0)},       // clInfoText
    };
    auto it = kSystem.find(index);
    return it == kSystem.end() ? std::nullopt : std::optional(it->second);
}

std::optional<int64_t> NamedTColor(const std::string& name) {
    // Names match exactly, case included. A name that is not listed makes SkinColour return
    // nullopt.
    static const std::map<std::string, int64_t> kNamed = {
        {"clBlack", 0x000000},       {"clMaroon", 0x000080},        {"clGreen", 0x008000},
        {"clOlive", 0x008080},       {"clNavy", 0x800000},          {"clPurple", 0x800080},
        {"clTeal", 0x808000},        {"clGray", 0x808080},          {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},         {"clLime", 0x00FF00},          {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},        {"clFuchsia", 0xFF00FF},       {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},       {"clMoneyGreen", 0xC0DCC0},    {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},       {"clMedGray", 0xA4A0A0},       {"clLtGray", 0xC0C0C0},
        {"clDkGray", 0x808080},      {"clScrollBar", -16777216},    {"clBackground", -16777215},
        {"clWindow", -16777211},     {"clWindowFrame", -16777210},  {"clMenuText", -16777209},
        {"clWindowText", -16777208}, {"clHighlight", -16777203},    {"clHighlightText", -16777202},
        {"clBtnFace", -16777201},    {"clBtnShadow", -16777200},    {"clGrayText", -16777199},
        {"clBtnText", -16777198},    {"clBtnHighlight", -16777196}, {"clInfoText", -16777193},
        {"clInfoBk", -16777192},
    };
    auto it = kNamed.find(name);
    return it == kNamed.end() ? std::nullopt : std::optional(it->second);
}

} // namespace

QColor ColourFromTColor(int64_t tcolor) {
    // A negative value is reinterpreted as 32 bits. A value whose high byte is 0xFF takes the
    // system branch, and its low byte picks the table entry.
    const auto value = static_cast<uint32_t>(tcolor);
    if ((value & 0xFF000000u) == 0xFF000000u)
        return SystemColour(static_cast<int>(value & 0xFF)).value_or(QColor(240, 240, 240));
    // Otherwise the low three bytes are read as red, green and blue. For example, 0x00332211 gives
    // red 0x11, green 0x22 and blue 0x33. The top byte matters only when it is 0xFF.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::optional<QColor> SkinColour(const skin::TValue& value) {
    // An integer is tried first, and only an identifier falls back to the name table.
    std::optional<int64_t> tcolor = value.AsInteger();
    if (!tcolor && value.Type == skin::TValueType::vaIdent)
        tcolor = NamedTColor(value.Text);
    if (!tcolor || *tcolor == 0x1FFFFFFF) // clNone
        return std::nullopt;
    return ColourFromTColor(*tcolor);
}

bool ApplyFontProperty(const std::string& name, const std::string& prefix,
                       const skin::TValue& value, QFont& font, QColor& colour) {
    // rfind at position 0 is a prefix test. For example, "Font.Height" with prefix "Font." leaves
    // part "Height".
    if (name.rfind(prefix, 0) != 0)
        return false;
    const std::string part = name.substr(prefix.size());
    if (part == "Name") {
        // A value that is not text leaves the families alone but is still reported as handled. The
        // second family covers glyphs the named face lacks.
        if (auto face = value.AsText())
            font.setFamilies(
                {QString::fromStdString(*face), QStringLiteral("WenQuanYi Micro Hei")});
        return true;
    }
    if (part == "Height") {
        // Negative: character height in pixels; positive: cell height including leading.
        if (auto height = value.AsInteger(); height && *height != 0)
            font.setPixelSize(static_cast<int>(*height < 0 ? -*height : *height * 4 / 5));
        return true;
    }
    if (part == "Size") {
        // Points at the 96 dpi the skins are drawn for, kept in pixels so the layout holds.
        if (auto points = value.AsInteger(); points && *points > 0)
            font.setPixelSize(static_cast<int>((*points * 96 + 36) / 72));
        return true;
    }
    if (part == "Color") {
        // clNone or an unreadable colour leaves the colour as it was but still counts as handled.
        if (auto c = SkinColour(value))
            colour = *c;
        return true;
    }
    if (part == "Style") {
        auto has = [&value](const char* style) {
            return std::find(value.Set.begin(), value.Set.end(), style) != value.Set.end();
        };
        // Each flag is set from whether the set names it. A Style value therefore replaces all
        // four flags and clears any it does not list.
        font.setBold(has("fsBold"));
        font.setItalic(has("fsItalic"));
        font.setUnderline(has("fsUnderline"));
        font.setStrikeOut(has("fsStrikeOut"));
        return true;
    }
    // These names are accepted with no effect, so the loader does not log them as skipped. Any
    // other sub-name returns false.
    return part == "Charset" || part == "Pitch" || part == "Quality" || part == "Orientation";
}

std::optional<TSkinImage> SkinImage(const skin::TValue& value) {
    if (value.Type != skin::TValueType::vaBinary)
        return std::nullopt;
    auto image = skin::ExtractPictureBytes(value.Bytes);
    // Only a binary value whose bytes sniff as a known image yields a result. The format comes
    // from the sniffed kind.
    auto kind = image ? skin::SniffImage(*image) : std::nullopt;
    if (!kind)
        return std::nullopt;
    return TSkinImage{QByteArray(image->data(), static_cast<qsizetype>(image->size())),
                      skin::ImageFileExtension(*kind).data()};
}

bool LoadSkinPicture(const skin::TValue& value, QPixmap& picture) {
    auto image = SkinImage(value);
    return image && picture.loadFromData(image->Bytes, image->Format);
}

bool IsPictureProperty(const std::string& name, const char* base) {
    // With base "Picture", both "Picture" and "Picture.Data" match, while "Picture.Graphic" does
    // not.
    return name == base || name == std::string(base) + ".Data";
}

QFont DefaultSkinFont(int points) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei")});
    // This uses the same rounding as Font.Size, so the default of 8 points gives 11 pixels.
    font.setPixelSize((points * 96 + 36) / 72);
    return font;
}

} // namespace tarn
