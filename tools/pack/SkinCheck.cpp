#include "SkinCheck.h"

#include "skin/ImageCheck.h"
#include "skin/Picture.h"
#include "skin/SkinClasses.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace tarn {
namespace {

using skin::TSkinControlKind;
using skin::TValueType;

class TSkinRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Edits between two names, ignoring ASCII case.
size_t Distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

// "; did you mean X?" for the closest known name when it is close enough to be a typo.
std::string Suggestion(std::string_view name, const std::vector<std::string_view>& known) {
    std::string_view best;
    size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
    for (std::string_view candidate : known) {
        const size_t distance = Distance(name, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best.empty() ? std::string() : "; did you mean " + std::string(best) + "?";
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void CheckPicture(const skin::TValue& value) {
    if (value.Type == TValueType::vaNil)
        return; // no picture
    if (value.Type != TValueType::vaBinary)
        throw TSkinRefused("a picture property holds no picture");
    const auto image = skin::ExtractPictureBytes(value.Bytes);
    if (!image)
        throw TSkinRefused("the picture is not a PNG, GIF, JPEG, BMP or icon image");
    if (const std::string defect = skin::ImageDefect(*image); !defect.empty())
        throw TSkinRefused("the picture does not decode: " + defect);
}

void CheckInteger(const std::string& name, const skin::TValue& value) {
    const auto integer = value.AsInteger();
    if (!integer || value.Type == TValueType::vaCurrency)
        return;
    const skin::TIntegerRange range = skin::IntegerRangeOf(name);
    if (*integer < range.Min || *integer > range.Max)
        throw TSkinRefused(std::to_string(*integer) + " is outside the range of the property (" +
                           std::to_string(range.Min) + " to " + std::to_string(range.Max) + ")");
}

void CheckProperty(TSkinControlKind kind, const skin::TProperty& property, bool allowUnknown) {
    if (!allowUnknown && !skin::PublishesProperty(kind, property.Name)) {
        std::vector<std::string_view> known;
        for (const std::string& published : skin::PublishedProperties(kind))
            if (!published.ends_with(".*"))
                known.push_back(published);
        throw TSkinRefused("the class publishes no such property" +
                           Suggestion(property.Name, known));
    }
    if (skin::IsPicturePropertyName(property.Name))
        CheckPicture(property.Value);
    CheckInteger(property.Name, property.Value);
}

void CheckComponent(const skin::TComponent& component, bool root, bool allowUnknown) {
    const std::string where =
        "component " + Quoted(component.Name) + " (" + component.ClassName + ")";
    std::optional<TSkinControlKind> kind;
    if (root && component.ClassName == skin::kMainFormClass) {
        kind = skin::kMainFormKind;
    } else if (const skin::TSkinClass* known =
                   root ? nullptr : skin::FindSkinClass(component.ClassName)) {
        kind = known->Kind;
    } else if (!allowUnknown) {
        if (root)
            throw TSkinRefused(where + ": the skin's root must be of class " +
                               std::string(skin::kMainFormClass));
        std::vector<std::string_view> names;
        for (const skin::TSkinClass& skinClass : skin::SkinClassTable())
            names.push_back(skinClass.Name);
        throw TSkinRefused(where + ": the launcher has no control class " + component.ClassName +
                           Suggestion(component.ClassName, names));
    }
    for (const skin::TProperty& property : component.Properties) {
        try {
            if (kind)
                CheckProperty(*kind, property, allowUnknown);
            else
                CheckInteger(property.Name, property.Value);
        } catch (const TSkinRefused& refused) {
            throw TSkinRefused(where + ": property " + Quoted(property.Name) + ": " +
                               refused.what());
        }
    }
    for (const skin::TComponent& child : component.Children)
        CheckComponent(child, false, allowUnknown);
}

} // namespace

bool CheckSkin(const skin::TComponent& root, bool allowUnknownNames, std::string& why) {
    try {
        CheckComponent(root, true, allowUnknownNames);
        return true;
    } catch (const TSkinRefused& refused) {
        why = refused.what();
        return false;
    }
}

} // namespace tarn
