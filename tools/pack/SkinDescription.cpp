/*
 * Converts between a JSON skin description and a component tree, in both directions. Compiling
 * goes SkinFromDescription → ComponentFromJson, which checks keys and then runs FlagsFromJson,
 * PropertiesFromJson and ChildrenFromJson, recursing one level deeper for each child. Every
 * refusal is a TSkinDescriptionError that each enclosing component rethrows with its own name and
 * class in front. The public functions turn that exception into the reason string.
 */
#include "SkinDescription.h"

namespace tarn::skin {
namespace {

// Every refusal in this file is thrown from here, so each caller up the tree can catch one type
// and add its own place to the message.
[[noreturn]] void Refuse(const std::string& message) {
    throw TSkinDescriptionError(message);
}

// An absent optional key gives a reference to a static empty string. A present key that is not a
// string is refused even when it is optional.
const std::string& NameOf(const TJson& json, const char* key, bool required) {
    static const std::string kNone;
    if (!json.contains(key)) {
        if (required)
            Refuse(std::string("\"") + key + "\" is missing");
        return kNone;
    }
    if (!json[key].is_string())
        Refuse(std::string("\"") + key + "\" must be a JSON string");
    return json[key].get_ref<const std::string&>();
}

TComponent ComponentFromJson(const TJson& json, const TImageLoader& loadImage, int depth);

// depth is the parent's level, so its children sit at depth + 1. With the root at 0, a non-empty
// children array is refused once that level reaches kMaxNestingDepth. An empty array passes at any
// depth.
void ChildrenFromJson(const TJson& children, TComponent& parent, const TImageLoader& loadImage,
                      int depth) {
    if (!children.is_array())
        Refuse("\"children\" must be an array of components");
    if (!children.empty() && depth + 1 >= kMaxNestingDepth)
        Refuse("components nest deeper than " + std::to_string(kMaxNestingDepth) +
               " levels, more than the launcher reads");
    for (size_t i = 0; i < children.size(); ++i) {
        try {
            parent.Children.push_back(ComponentFromJson(children[i], loadImage, depth + 1));
        } catch (const TSkinDescriptionError& error) {
            // The child names itself when it can; otherwise say which one it was.
            const TJson& child = children[i];
            // ComponentFromJson adds its own "component ... (class)" prefix only after the class
            // is read. A child that is not an object, or has no string "class", fails before that
            // point, so its index is added instead: "child 3: \"class\" is missing".
            const bool named =
                child.is_object() && child.contains("class") && child["class"].is_string();
            Refuse(named ? error.what() : "child " + std::to_string(i) + ": " + error.what());
        }
    }
}

void FlagsFromJson(const TJson& json, TComponent& component, const TImageLoader& loadImage) {
    if (json.contains("flags")) {
        const TJson& flags = json["flags"];
        // The high nibble must be 0xF and the low bits are flags; for example, 242 (0xF2) carries
        // the child position bit.
        if (!flags.is_number_integer() || flags.get<int64_t>() < 0xF0 ||
            flags.get<int64_t>() > 0xFF)
            Refuse("\"flags\" must be an integer from 240 to 255 (0xF0 and the flag bits: 1 "
                   "inherited, 2 child position, 4 inline)");
        component.Flags = static_cast<uint8_t>(flags.get<int>());
    }
    const bool wantsPosition = component.Flags && (*component.Flags & kFlagChildPosition);
    // The bit and the key must agree both ways. Flags 0xF2 without "childPosition" are refused,
    // and so is "childPosition" with flags 0xF0 or with no flags at all.
    if (wantsPosition != json.contains("childPosition"))
        Refuse(wantsPosition ? "\"flags\" has the child position bit (2) but there is no "
                               "\"childPosition\""
                             : "\"childPosition\" needs \"flags\" with the child position bit (2)");
    if (!wantsPosition)
        return;
    // A plain JSON integer compiles to the smallest type that holds it. So 70000 becomes vaInt32
    // and passes, while 5000000000 becomes vaInt64 and is refused below.
    TValue position = ValueFromJson(json["childPosition"], loadImage);
    if (position.Type != TValueType::vaInt8 && position.Type != TValueType::vaInt16 &&
        position.Type != TValueType::vaInt32)
        Refuse("\"childPosition\" must be an integer of at most 32 bits");
    component.ChildPosition = std::move(position);
}

TComponent ComponentFromJson(const TJson& json, const TImageLoader& loadImage, int depth) {
    if (!json.is_object())
        Refuse("a component must be a JSON object");
    TComponent component;
    // These are read before the try, so a missing or non-string class is reported without a
    // component prefix.
    component.ClassName = NameOf(json, "class", true);
    component.Name = NameOf(json, "name", false);
    // Nested components wrap each other's messages: "component \"a\" (X): component \"b\" (Y):
    // ...", read from the outside in.
    try {
        if (component.ClassName.empty())
            Refuse("the class name is empty");
        if (component.ClassName.size() > 255 || component.Name.size() > 255)
            Refuse("a class or component name holds at most 255 bytes");
        for (const auto& [key, value] : json.items())
            if (key != "class" && key != "name" && key != "flags" && key != "childPosition" &&
                key != "properties" && key != "children")
                Refuse("unknown key " + Quoted(key) +
                       " (a component has \"class\", \"name\", "
                       "\"flags\", \"childPosition\", \"properties\" and \"children\")");
        FlagsFromJson(json, component, loadImage);
        if (json.contains("properties"))
            component.Properties = PropertiesFromJson(json["properties"], loadImage, depth);
        if (json.contains("children"))
            ChildrenFromJson(json["children"], component, loadImage, depth);
    } catch (const TSkinDescriptionError& error) {
        Refuse("component " + Quoted(component.Name) + " (" + component.ClassName +
               "): " + error.what());
    }
    return component;
}

// Mirrors ComponentFromJson. "flags" and "childPosition" appear only when set, "properties" always
// appears (an empty object when there are none), and "children" appears only when non-empty.
TJson ComponentToJson(const TComponent& component, const TImageSaver& saveImage) {
    if (!IsUtf8(component.ClassName) || !IsUtf8(component.Name))
        Refuse("component " + Quoted(component.Name) + " (" + Quoted(component.ClassName) +
               "): its names are not UTF-8 text");
    TJson json = {{"class", component.ClassName}, {"name", component.Name}};
    if (component.Flags)
        json["flags"] = *component.Flags;
    if (component.ChildPosition)
        json["childPosition"] = ValueToJson(*component.ChildPosition, {}, saveImage);
    try {
        json["properties"] = PropertiesToJson(
            component.Properties, component.Name.empty() ? component.ClassName : component.Name,
            saveImage);
    } catch (const TSkinDescriptionError& error) {
        Refuse("component " + Quoted(component.Name) + " (" + component.ClassName +
               "): " + error.what());
    }
    if (!component.Children.empty()) {
        TJson children = TJson::array();
        for (const auto& child : component.Children)
            children.push_back(ComponentToJson(child, saveImage));
        json["children"] = std::move(children);
    }
    return json;
}

} // namespace

std::optional<TComponent> SkinFromDescription(const TJson& description,
                                              const TImageLoader& loadImage, std::string& why) {
    try {
        TComponent root = ComponentFromJson(description, loadImage, 0);
        // Whatever the checks above missed, the launcher's own reader has the last word.
        const TReadResult read = ReadComponentStream(WriteComponentStream(root));
        if (!read.Complete) {
            why = "the compiled skin would not read back: " + read.Error;
            return std::nullopt;
        }
        return root;
    } catch (const TSkinDescriptionError& error) {
        why = error.what();
        return std::nullopt;
    }
}

std::optional<TJson> DescriptionFromSkin(const TComponent& root, const TImageSaver& saveImage,
                                         std::string& why) {
    try {
        return ComponentToJson(root, saveImage);
    } catch (const TSkinDescriptionError& error) {
        why = error.what();
        return std::nullopt;
    }
}

} // namespace tarn::skin
