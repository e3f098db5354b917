/*
 * Maps the store onto the registry below HKEY_CURRENT_USER: SubKey joins the location and a key
 * path, TKey closes whatever key a call opened, Read fetches a string in two queries, and Write
 * creates the key path as needed and stores a REG_SZ.
 */
#include "platform/KeyValueStore.h"

#include "platform/WideText.h"

#include <windows.h>

namespace tarn {
namespace {

// root + key path, without the leading backslash the key paths are written with.
std::wstring SubKey(const std::string& root, const std::string& keyPath) {
    // Root "" with "\SOFTWARE\Quillon\ExePath" gives "SOFTWARE\Quillon\ExePath"; root "Test" gives
    // "Test\SOFTWARE\Quillon\ExePath"; a key path of only backslashes gives the root alone.
    std::string path = root;
    const size_t start = keyPath.find_first_not_of('\\');
    if (start != std::string::npos) {
        if (!path.empty())
            path += '\\';
        path += keyPath.substr(start);
    }
    return WideFromUtf8(path);
}

class TKey {
public:
    TKey() = default;
    // Closes the key on every return path of Read and Write, early failures included.
    ~TKey() {
        if (FKey)
            RegCloseKey(FKey);
    }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    HKEY* Out() { return &FKey; }
    HKEY Get() const { return FKey; }

private:
    HKEY FKey = nullptr;
};

} // namespace

TKeyValueStore::TKeyValueStore() = default;

TKeyValueStore::TKeyValueStore(std::string location) : FLocation(std::move(location)) {}

std::optional<std::string> TKeyValueStore::Read(const std::string& keyPath,
                                                const std::string& name) const {
    TKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(FLocation, keyPath).c_str(), 0, KEY_QUERY_VALUE,
                      key.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring valueName = WideFromUtf8(name);
    DWORD type = 0, size = 0;
    // The first query learns only type and byte size; any type but the two string types reads as
    // absent, and REG_EXPAND_SZ comes back unexpanded.
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // One character beyond the reported size leaves room for a terminator that the stored data may
    // lack.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // A stored string need not end in a terminator; one that does is cut there.
    value.resize(size / sizeof(wchar_t));
    if (const size_t end = value.find(L'\0'); end != std::wstring::npos)
        value.resize(end);
    return Utf8FromWide(value);
}

bool TKeyValueStore::Write(const std::string& keyPath, const std::string& name,
                           const std::string& value) {
    TKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SubKey(FLocation, keyPath).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Out(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring text = WideFromUtf8(value);
    // The byte count includes the terminator; an empty name sets the key's default value.
    return RegSetValueExW(key.Get(), WideFromUtf8(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace tarn
