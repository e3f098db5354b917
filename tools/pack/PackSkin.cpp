#include "PackSkin.h"

#include "SkinCheck.h"
#include "SkinDescription.h"
#include "config/AppendedData.h"
#include "config/SkinData.h"
#include "config/Utf8Path.h"
#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

namespace tarn {
namespace {

namespace fs = std::filesystem;
using skin::Quoted;
using skin::TJson;
using skin::TSkinDescriptionError;

// An image that a description names: a relative path that stays inside the description's
// folder. The description is the operator's own, but a name that leads elsewhere is surely a
// slip, and the compiled skin would depend on files nobody ships with it.
std::string LoadDescribedImage(const fs::path& folder, const std::string& name) {
    if (name.empty())
        throw TSkinDescriptionError("the image file name is empty");
    const bool absolute =
        name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':');
    if (absolute)
        throw TSkinDescriptionError("image file " + Quoted(name) +
                                    " is an absolute path; name a file in the description's "
                                    "folder instead");
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            throw TSkinDescriptionError("image file " + Quoted(name) +
                                        " leaves the description's folder through \"..\"; "
                                        "images must be inside it");
        start = end + 1;
    }
    const fs::path path = folder / Utf8Path(name);
    std::error_code ignored;
    if (fs::is_directory(path, ignored))
        throw TSkinDescriptionError("image file " + Quoted(name) + " is a folder (" +
                                    Utf8Text(path) + ")");
    auto bytes = ReadWholeFile(Utf8Text(path));
    if (!bytes)
        throw TSkinDescriptionError("image file " + Quoted(name) + " cannot be read (" +
                                    Utf8Text(path) + ")");
    return *bytes;
}

std::optional<skin::TComponent>
ParseDescription(const std::string& text, const skin::TImageLoader& loadImage, std::string& why) {
    TJson description;
    try {
        description = TJson::parse(text);
    } catch (const TJson::parse_error& error) {
        why = std::string("not valid JSON: ") + error.what();
        return std::nullopt;
    }
    return skin::SkinFromDescription(description, loadImage, why);
}

std::optional<std::string> CompileDescriptionText(const std::string& text,
                                                  const std::string& jsonPath, std::string& why,
                                                  bool allowUnknownNames) {
    const fs::path folder = Utf8Path(jsonPath).parent_path();
    auto root = ParseDescription(
        text, [&folder](const std::string& name) { return LoadDescribedImage(folder, name); }, why);
    if (!root || !CheckSkin(*root, allowUnknownNames, why)) {
        why = jsonPath + ": " + why;
        return std::nullopt;
    }
    return skin::WriteComponentStream(*root);
}

// Image files of a decompiled skin, named after where they were found.
class TImageFolder {
public:
    std::string Save(const std::string& hint, const std::string& image, skin::TImageKind kind) {
        std::string base = hint.substr(0, 200);
        for (char& c : base)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
                c = '_';
        const std::string extension = "." + std::string(skin::ImageFileExtension(kind));
        std::string name = base + extension;
        // Unique without regard to case, for operators on case-blind file systems.
        for (int n = 2; !FTaken.insert(Lower(name)).second; ++n)
            name = base + "-" + std::to_string(n) + extension;
        FImages[name] = image;
        return name;
    }

    std::string Load(const std::string& name) const {
        auto image = FImages.find(name);
        if (image == FImages.end())
            throw TSkinDescriptionError("no image " + Quoted(name));
        return image->second;
    }

    const std::map<std::string, std::string>& Images() const { return FImages; }

private:
    static std::string Lower(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    std::map<std::string, std::string> FImages;
    std::set<std::string> FTaken;
};

} // namespace

std::optional<std::string> CompileSkinDescription(const std::string& jsonPath, std::string& why,
                                                  bool allowUnknownNames) {
    auto text = ReadWholeFile(jsonPath);
    if (!text) {
        why = "cannot read skin description " + jsonPath;
        return std::nullopt;
    }
    return CompileDescriptionText(*text, jsonPath, why, allowUnknownNames);
}

std::optional<std::string> SkinStreamFromFile(const std::string& path, std::string& why,
                                              bool allowUnknownNames) {
    auto content = ReadWholeFile(path);
    if (!content) {
        why = "cannot read skin " + path;
        return std::nullopt;
    }
    if (content->compare(0, kComponentStreamSignature.size(), kComponentStreamSignature) == 0) {
        const skin::TReadResult read = skin::ReadComponentStream(*content);
        if (!read.Complete) {
            why = "skin " + path + " is not a whole component stream: " + read.Error;
            return std::nullopt;
        }
        if (!CheckSkin(read.Root, allowUnknownNames, why)) {
            why = "skin " + path + ": " + why;
            return std::nullopt;
        }
        return content;
    }
    if (!TJson::accept(*content)) {
        why = "skin " + path +
              " is neither a component stream (one starts with TPF0) nor a JSON skin description";
        return std::nullopt;
    }
    return CompileDescriptionText(*content, path, why, allowUnknownNames);
}

bool PackSkinCompile(const std::string& jsonPath, const std::string& out, std::string& why,
                     bool allowUnknownNames) {
    auto stream = CompileSkinDescription(jsonPath, why, allowUnknownNames);
    return stream && WriteFileAtomically(out, *stream, 0644, &why);
}

namespace {

// Writes the description of stream (read from source, which messages name) into outFolder.
bool DecompileStream(const std::string& source, const std::string& streamBytes,
                     const std::string& outFolder, std::string& why) {
    const skin::TReadResult read = skin::ReadComponentStream(streamBytes);
    if (!read.Complete) {
        why = source + " is not a whole component stream: " + read.Error;
        return false;
    }
    TImageFolder images;
    auto description = skin::DescriptionFromSkin(
        read.Root,
        [&images](const std::string& hint, const std::string& image, skin::TImageKind kind) {
            return images.Save(hint, image, kind);
        },
        why);
    if (!description) {
        why = source + ": " + why;
        return false;
    }
    const std::string text = description->dump(2) + "\n";

    // The promise of decompiling is that compiling gives the same bytes: keep it or write
    // nothing.
    auto again = ParseDescription(
        text, [&images](const std::string& name) { return images.Load(name); }, why);
    if (!again || skin::WriteComponentStream(*again) != streamBytes) {
        why = source + ": the description would not compile back to the same stream (" +
              (again ? std::string("different bytes") : why) + "); nothing was written";
        return false;
    }

    std::error_code error;
    fs::create_directories(Utf8Path(outFolder), error);
    if (error) {
        why = "cannot create " + outFolder + ": " + error.message();
        return false;
    }
    for (const auto& [name, image] : images.Images())
        if (!WriteFileAtomically(Utf8Text(Utf8Path(outFolder) / Utf8Path(name)), image, 0644, &why))
            return false;
    return WriteFileAtomically(Utf8Text(Utf8Path(outFolder) / kSkinDescriptionFile), text, 0644,
                               &why);
}

} // namespace

bool PackSkinDecompile(const std::string& streamPath, const std::string& outFolder,
                       std::string& why) {
    auto stream = ReadWholeFile(streamPath);
    if (!stream) {
        why = "cannot read " + streamPath;
        return false;
    }
    return DecompileStream(streamPath, *stream, outFolder, why);
}

bool PackSkinExtract(const std::string& launcherPath, const std::string& outFolder,
                     std::string& why) {
    TExecutableStructure record;
    if (!ReadExeInfo(record, launcherPath)) {
        why = launcherPath + " carries no readable configuration record";
        return false;
    }
    auto stored = ReadSkinBytes(launcherPath);
    if (!stored || stored->empty()) {
        why = launcherPath + " carries no skin";
        return false;
    }
    auto stream = DecodeSkinData(*stored);
    if (!stream) {
        why = launcherPath + ": its skin does not decipher and inflate";
        return false;
    }
    return DecompileStream(launcherPath + " (skin)", *stream, outFolder, why);
}

} // namespace tarn
