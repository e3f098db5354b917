#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarn {

// Stands for the registry: named text values grouped under key paths, kept in one INI-like
// file (one section per key path). Every call reads the file afresh and every write replaces it
// atomically, so two launchers never see half a file.
class TKeyValueStore {
public:
    // The default store: UserConfigFolder() + "registry.ini".
    TKeyValueStore();
    explicit TKeyValueStore(std::string filePath);

    std::optional<std::string> Read(const std::string& keyPath, const std::string& name) const;
    bool Write(const std::string& keyPath, const std::string& name, const std::string& value);

    const std::string& FilePath() const { return FFilePath; }

private:
    using TSections = std::map<std::string, std::map<std::string, std::string>>;
    TSections Load() const;

    std::string FFilePath;
};

} // namespace tarn
