#pragma once

#include <optional>
#include <string>

namespace tarn {

// What a decompiled skin's folder calls its description.
inline constexpr const char* kSkinDescriptionFile = "skin.json";

// The component stream for a skin description file (docs/skin-format.md), whose images are
// read from the description's folder. nullopt with the reason, which names the component and
// property, when the description is wrong or the skin fails CheckSkin (SkinCheck.h), which
// allowUnknownNames relaxes.
std::optional<std::string> CompileSkinDescription(const std::string& jsonPath, std::string& why,
                                                  bool allowUnknownNames = false);

// The component stream of a skin file given to the build: a stream (it starts with TPF0) as it
// is, or a skin description compiled; either must read completely and pass CheckSkin.
std::optional<std::string> SkinStreamFromFile(const std::string& path, std::string& why,
                                              bool allowUnknownNames = false);

// tarn-pack skin compile: writes the stream for the description at jsonPath to out.
bool PackSkinCompile(const std::string& jsonPath, const std::string& out, std::string& why,
                     bool allowUnknownNames = false);

// tarn-pack skin decompile: writes outFolder/skin.json and the pictures as image files next to
// it, such that compiling skin.json gives the stream back byte for byte. Refuses a stream that
// does not read completely.
bool PackSkinDecompile(const std::string& streamPath, const std::string& outFolder,
                       std::string& why);

// tarn-pack skin extract: the same for the skin that a branded launcher carries.
bool PackSkinExtract(const std::string& launcherPath, const std::string& outFolder,
                     std::string& why);

} // namespace tarn
