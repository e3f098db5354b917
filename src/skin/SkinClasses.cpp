/*
 * Lists the control classes a skin may use and, for each kind, the property names it publishes.
 * The class table is a fixed list searched linearly by name. The property lists are built once, on
 * the first call of PublishedProperties: each kind starts from the common set and then gets what
 * its case in PropertiesOf appends. PublishesProperty and IsPicturePropertyName match names
 * against these lists, with '.*' entries standing for any nested name and '.Data' folded onto its
 * picture, and IntegerRangeOf gives the bounds a number may take.
 */
#include "skin/SkinClasses.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <map>

namespace tarn::skin {
namespace {

using K = TSkinControlKind;

// The picture names IsPicturePropertyName accepts, whichever kind publishes them; the AddPictures
// calls in PropertiesOf decide which kind gains which picture.
constexpr const char* kPictureProperties[] = {"Picture", "PictureHot", "PictureDown",
                                              "PictureDisabled", "ButtonPicture"};

void Add(std::vector<std::string>& names, std::initializer_list<const char*> added) {
    names.insert(names.end(), added.begin(), added.end());
}

// Writes each part as prefix, dot, part, so prefix "Margins" with part "Left" gives
// "Margins.Left".
void AddNested(std::vector<std::string>& names, const std::string& prefix,
               std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        names.push_back(prefix + "." + part);
}

void AddFont(std::vector<std::string>& names, const std::string& prefix) {
    AddNested(
        names, prefix,
        {"Charset", "Color", "Height", "Name", "Orientation", "Pitch", "Quality", "Size", "Style"});
}

// Each picture is published twice, for example "PictureHot" and "PictureHot.Data", so either
// spelling of a stored picture is accepted.
void AddPictures(std::vector<std::string>& names, std::initializer_list<const char*> pictures) {
    for (const char* picture : pictures) {
        names.push_back(picture);
        names.push_back(std::string(picture) + ".Data");
    }
}

// What every control has: placement, the framework's common published properties and a font.
std::vector<std::string> CommonProperties() {
    std::vector<std::string> names;
    Add(names, {"Name",           "Left",        "Top",      "Width",   "Height",   "Visible",
                "Enabled",        "Tag",         "Hint",     "Cursor",  "ShowHint", "ParentFont",
                "ParentShowHint", "ParentColor", "TabOrder", "TabStop", "Anchors",  "HelpType",
                "HelpKeyword",    "HelpContext"});
    AddNested(names, "Margins", {"Left", "Top", "Right", "Bottom"});
    AddFont(names, "Font");
    return names;
}

// Starts from the common set, so every kind publishes placement and the Font.* names, and a kind
// with no case below publishes only that set. Label and info label share one list, as do the two
// edit kinds; the two combo boxes share one as well, and only the resolution box adds
// ButtonPicture.
std::vector<std::string> PropertiesOf(K kind) {
    std::vector<std::string> names = CommonProperties();
    switch (kind) {
    case K::ckImageButton:
        AddPictures(names, {"Picture", "PictureHot", "PictureDown", "PictureDisabled"});
        break;
    case K::ckURLButton:
        AddPictures(names, {"Picture", "PictureHot", "PictureDown", "PictureDisabled"});
        Add(names, {"URL", "URLKind"});
        break;
    case K::ckCheckImageButton:
        AddPictures(names, {"Picture", "PictureDisabled"});
        Add(names, {"Check"});
        break;
    case K::ckWebBrowser:
        Add(names, {"OpenUrl"});
        break;
    case K::ckProgressBar:
        Add(names, {"BackgroundColor", "Transparent", "Style", "Colors", "Colors.*", "Color",
                    "BorderColor", "Position", "Min", "Max"});
        break;
    case K::ckLable:
    case K::ckInfLable:
        Add(names, {"Caption", "Alignment", "Layout", "WordWrap", "Transparent", "AutoSize"});
        break;
    case K::ckImage:
        AddPictures(names, {"Picture"});
        Add(names, {"Stretch", "Center", "Proportional", "Transparent", "AutoSize"});
        break;
    case K::ckTreeView:
        Add(names, {"Align", "Color", "BorderStyle", "OnChange", "OnChanging",
                    "OnAdvancedCustomDrawItem", "OnMouseDown"});
        break;
    case K::ckServerCombobox:
    case K::ckResolutionCombobox:
        Add(names, {"Align", "BevelInner", "BevelKind", "BevelOuter", "Color", "Ctl3D", "Style",
                    "ItemHeight", "OnChange"});
        if (kind == K::ckResolutionCombobox)
            AddPictures(names, {"ButtonPicture"});
        break;
    case K::ckForm:
        Add(names, {"Caption", "Color", "ClientWidth", "ClientHeight", "PixelsPerInch",
                    "AlphaBlend", "AlphaBlendValue", "TransparentColor", "TransparentColorValue",
                    "OnMouseDown", "OnClose", "BorderStyle", "Position", "OldCreateOrder",
                    "TextHeight", "Scaled", "DoubleBuffered", "EmbeddedFiles"});
        break;
    case K::ckIDEdit:
    case K::ckPWEdit:
        Add(names, {"HelpText", "Text", "Color", "MaxLength", "BorderStyle", "Ctl3D", "AutoSize",
                    "ImeName"});
        AddFont(names, "HelpTextFont");
        break;
    case K::ckPhoneBtn:
        Add(names, {"Caption", "OnClick", "OnMouseDown", "AutoSize"});
        break;
    }
    return names;
}

} // namespace

// Built once on first use. The names are string literals, so the pointers FindSkinClass returns
// stay valid for the whole run. Several classes share ckImageButton, so a kind does not identify
// its class.
const std::vector<TSkinClass>& SkinClassTable() {
    static const std::vector<TSkinClass> kClasses = {
        {"TuImageButton", K::ckImageButton},
        {"TuURLButton", K::ckURLButton},
        {"TuStartBtton", K::ckImageButton},
        {"TuMinimizeButton", K::ckImageButton},
        {"TuCloseButton", K::ckImageButton},
        {"TuConfigButton", K::ckImageButton},
        {"TuRegisterButton", K::ckImageButton},
        {"TuChangePassButton", K::ckImageButton},
        {"TuGetBackPassButton", K::ckImageButton},
        {"TuWebBrowser", K::ckWebBrowser},
        {"TuCurProgressBar", K::ckProgressBar},
        {"TuAllProgressBar", K::ckProgressBar},
        {"TuLable", K::ckLable},
        {"TuInfLable", K::ckInfLable},
        {"TuImage", K::ckImage},
        {"TuTreeView", K::ckTreeView},
        {"TuServerCombobox", K::ckServerCombobox},
        {"TuResolutionCombobox", K::ckResolutionCombobox},
        {"TuResolutionButton", K::ckImageButton},
        {"TuRepairButton", K::ckImageButton},
        {"TuForm", K::ckForm},
        {"TuIDEdit", K::ckIDEdit},
        {"TuPWEdit", K::ckPWEdit},
        {"TuPhoneBtn", K::ckPhoneBtn},
        {"TuPhoneRepairButton", K::ckImageButton},
        {"TLoginExchange", K::ckCheckImageButton},
        {"TuQQBtton", K::ckImageButton},
        {"TuWeiXinBtton", K::ckImageButton},
        {"Tu360Btton", K::ckImageButton},
    };
    return kClasses;
}

// Exact, case-sensitive match over the table; every name in it is distinct, so the first hit is
// the only one.
const TSkinClass* FindSkinClass(std::string_view name) {
    for (const TSkinClass& skinClass : SkinClassTable())
        if (skinClass.Name == name)
            return &skinClass;
    return nullptr;
}

const std::vector<std::string>& PublishedProperties(TSkinControlKind kind) {
    // Filled once, on the first call, by stepping through the enum's integer values from
    // ckImageButton to ckPhoneBtn. This relies on the kinds being contiguous with ckPhoneBtn last,
    // since at() throws std::out_of_range for any kind the loop did not reach.
    static const std::map<TSkinControlKind, std::vector<std::string>> kByKind = [] {
        std::map<TSkinControlKind, std::vector<std::string>> byKind;
        for (K each = K::ckImageButton; each <= K::ckPhoneBtn;
             each = static_cast<K>(static_cast<int>(each) + 1))
            byKind[each] = PropertiesOf(each);
        return byKind;
    }();
    return kByKind.at(kind);
}

bool PublishesProperty(TSkinControlKind kind, std::string_view name) {
    for (const std::string& published : PublishedProperties(kind)) {
        if (published == name)
            return true;
        // Wildcard entry: "Colors.*" becomes the prefix "Colors.", which "Colors.Start" matches;
        // the size check rejects the bare prefix "Colors." itself.
        if (published.ends_with(".*")) {
            const std::string_view prefix(published.data(), published.size() - 1); // "Colors."
            if (name.size() > prefix.size() && name.starts_with(prefix))
                return true;
        }
    }
    return false;
}

bool IsPicturePropertyName(std::string_view name) {
    // Strips one ".Data", so "PictureHot.Data" is looked up as "PictureHot"; a name such as
    // "Caption.Data" still fails the lookup.
    if (name.ends_with(".Data"))
        name.remove_suffix(5);
    return std::find(std::begin(kPictureProperties), std::end(kPictureProperties), name) !=
           std::end(kPictureProperties);
}

// Only AlphaBlendValue is narrowed, to 0..255. Every other name, known or not, gets the full
// 32-bit range, and the 64-bit fields let a value read wider than 32 bits be compared against the
// bounds.
TIntegerRange IntegerRangeOf(std::string_view property) {
    if (property == "AlphaBlendValue")
        return {0, 255};
    return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
}

} // namespace tarn::skin
