#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarn {

// Named text values grouped under key paths ("\SOFTWARE\Quillon\ExePath"). On Windows this is
// the registry of the current user (HKEY_CURRENT_USER), so no administrator rights are needed.
// POSIX systems keep the values in one INI-like file (one section per key path); every call
// reads the file afresh and every write replaces it atomically, so two launchers never see
// half a file.
class TKeyValueStore {
public:
    // The default store: on Windows HKEY_CURRENT_USER itself, elsewhere
    // UserConfigFolder() + "registry.ini".
    TKeyValueStore();
    // Windows: the key below HKEY_CURRENT_USER that holds the key paths; elsewhere the file.
    explicit TKeyValueStore(std::string location);

    std::optional<std::string> Read(const std::string& keyPath, const std::string& name) const;
    bool Write(const std::string& keyPath, const std::string& name, const std::string& value);

    const std::string& Location() const { return FLocation; }

private:
    using TSections = std::map<std::string, std::map<std::string, std::string>>;
    TSections Load() const;

    std::string FLocation;
};

} // namespace tarn
