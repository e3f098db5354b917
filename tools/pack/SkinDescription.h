#pragma once

#include "SkinValueJson.h"

#include <optional>
#include <string>

namespace tarn::skin {

// A skin description is the component tree of a skin as JSON: {"class", "name", "flags",
// "childPosition", "properties", "children"}, with property values as SkinValueJson.h has them.

// The tree a description stands for; images are read through loadImage. nullopt with the
// reason, which names the component and property, when the description is wrong.
std::optional<TComponent> SkinFromDescription(const TJson& description,
                                              const TImageLoader& loadImage, std::string& why);

// The description of a tree; pictures go to saveImage. nullopt with the reason when a name in
// the tree is not UTF-8 text, which JSON cannot hold.
std::optional<TJson> DescriptionFromSkin(const TComponent& root, const TImageSaver& saveImage,
                                         std::string& why);

} // namespace tarn::skin
