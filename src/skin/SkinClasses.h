#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::skin {

// The control classes a skin may create and the properties each publishes: the launcher builds
// its window from them, and the operator's tool refuses a skin that names anything else.

// What a registered class is built as.
enum class TSkinControlKind {
    ckImageButton,
    ckURLButton,
    ckCheckImageButton,
    ckWebBrowser,
    ckProgressBar,
    ckLable,
    ckInfLable,
    ckImage,
    ckTreeView,
    ckServerCombobox,
    ckResolutionCombobox,
    ckForm,
    ckIDEdit,
    ckPWEdit,
    ckPhoneBtn,
};

struct TSkinClass {
    std::string_view Name;
    TSkinControlKind Kind;
};

// The 29 classes of a skin's components below the root, in registration order.
const std::vector<TSkinClass>& SkinClassTable();
// nullptr for a name that is not registered.
const TSkinClass* FindSkinClass(std::string_view name);

// The skin's root component is the main window itself.
inline constexpr std::string_view kMainFormClass = "TMainForm";
inline constexpr TSkinControlKind kMainFormKind = TSkinControlKind::ckForm;

// The property names a kind publishes, nested ones written out ("Font.Name"), a picture both
// as "Picture" and as "Picture.Data" (the stored form of the framework's picture class). A
// name ending in ".*" stands for every property nested under it.
const std::vector<std::string>& PublishedProperties(TSkinControlKind kind);
bool PublishesProperty(TSkinControlKind kind, std::string_view name);

// Whether a property holds a picture ("Picture", "PictureHot.Data", "ButtonPicture", ...).
bool IsPicturePropertyName(std::string_view name);

// The values an integer property may take: the framework's 32-bit integer, or a byte for an
// alpha value.
struct TIntegerRange {
    int64_t Min;
    int64_t Max;
};
TIntegerRange IntegerRangeOf(std::string_view property);

} // namespace tarn::skin
