/*
 * Keeps the per-title settings file and the resolution part of TDisplayState in step. Loading
 * takes every value through one key set, the current "Client" names or the older ones, chosen by
 * whether "Client" holds a resolution. Saving always writes the current names, so once saved the
 * file reads as current. TakeResolution sets text, width and height together for both the list
 * load and a list change.
 */
#include "app/LocalSettings.h"

#include "config/Utf8Path.h"
#include "log/LogText.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/UserFolders.h"

#include <charconv>
#include <filesystem>

namespace tarn {
namespace {

// One file layout's section and key names; a load reads all five values through one set and never
// mixes the two.
struct TSettingKeys {
    const char* Section;
    const char* Account;
    const char* ServerId;
    const char* Resolution;
    const char* FullScreen;
    const char* VerticalSync;
};

constexpr TSettingKeys kClientKeys{"Client",     "Account",    "SID",
                                   "Resolution", "FullScreen", "WaitVBlank"};
// Files of older launchers. Their "窗口化" ("windowed") value has always been taken as the
// full-screen switch, and such files still read that way.
constexpr TSettingKeys kOlderKeys{"客户端", "默认账号", "默认服务器",
                                  "分辨率", "窗口化",   "垂直同步"};

// from_chars fails on an empty view or a value beyond int32_t, and both give the fallback: "" and
// "99999999999" give it, "1920" gives 1920. Callers pass digits only, so no sign reaches it.
int32_t NumberOr(std::string_view digits, int32_t fallback) {
    int32_t value = 0;
    return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc()
               ? value
               : fallback;
}

// The text is kept as given even when it does not parse; width and height then fall back to 1024
// and 768.
void TakeResolution(TDisplayState& state, std::string_view text) {
    state.ResolutionText = text;
    const TResolution resolution = ParseResolution(text);
    state.ResolutionWidth = resolution.Width;
    state.ResolutionHeight = resolution.Height;
}

} // namespace

std::string GetConfigFileName(const std::string& title) {
    return UserPrivateFile(title, ".ini");
}

void LoadLocalSettings(const std::string& title, TDisplayState& state) {
    const std::string path = GetConfigFileName(title);
    std::error_code ignored;
    // The error_code overload turns a filesystem error into "not there" instead of an exception;
    // either way state keeps what it had.
    if (path.empty() || !std::filesystem::exists(Utf8Path(path), ignored)) {
        LogFormat("读取配置文件失败 %s", path.c_str());
        return;
    }
    const TIniFile ini(path);
    if (ini.TooLarge()) {
        // Out of the way, so that the next start does not meet it again; the state keeps its
        // defaults and the next save writes a fresh file.
        const std::string aside = SetFileAside(path);
        LogFormat("settings file %s is larger than %zu bytes: %s; defaults used", path.c_str(),
                  TIniFile::kMaxFileBytes,
                  aside.empty() ? "it could not be set aside" : ("set aside as " + aside).c_str());
        return;
    }
    LogFormat("读取配置文件成功 %s", path.c_str());
    // Current only when "Client" has a non-empty resolution; a "Client" section without one is
    // read with the older names.
    const bool current = !ini.ReadString(kClientKeys.Section, kClientKeys.Resolution, "").empty();
    const TSettingKeys& keys = current ? kClientKeys : kOlderKeys;
    state.RememberedAccount = ini.ReadString(keys.Section, keys.Account, "");
    // Keys absent from an existing file give server 0, index 8 and both switches on; the index is
    // not range-checked here, LoadResolution does that.
    state.SelectedServerId = ini.ReadInteger(keys.Section, keys.ServerId, 0);
    state.ResolutionIndex = ini.ReadInteger(keys.Section, keys.Resolution, kDefaultResolutionIndex);
    state.FullScreen = ini.ReadBool(keys.Section, keys.FullScreen, true);
    state.VerticalSync = ini.ReadBool(keys.Section, keys.VerticalSync, true);
}

bool SaveLocalSettings(const std::string& title, const TDisplayState& state) {
    const std::string path = GetConfigFileName(title);
    LogFormat("保存配置文件 %s", path.c_str());
    if (path.empty())
        return false;
    TIniFile ini(path);
    ini.WriteString(kClientKeys.Section, kClientKeys.Account, state.RememberedAccount);
    ini.WriteInteger(kClientKeys.Section, kClientKeys.ServerId, state.SelectedServerId);
    ini.WriteInteger(kClientKeys.Section, kClientKeys.Resolution, state.ResolutionIndex);
    ini.WriteBool(kClientKeys.Section, kClientKeys.FullScreen, state.FullScreen);
    ini.WriteBool(kClientKeys.Section, kClientKeys.VerticalSync, state.VerticalSync);
    return ini.Save();
}

TResolution ParseResolution(std::string_view text) {
    std::string width;
    std::string height;
    bool pastSeparator = false;
    // Each non-digit only switches to the height, so all later digits join it: "1920x1080" gives
    // 1920 by 1080, "x768" gives 1024 by 768, "1920x1080x5" gives 1920 by 10805.
    for (char c : text) {
        if (c < '0' || c > '9')
            pastSeparator = true;
        else
            (pastSeparator ? height : width) += c;
    }
    const TResolution fallback;
    return {NumberOr(width, fallback.Width), NumberOr(height, fallback.Height)};
}

void LoadResolution(int componentCount, TDisplayState& state) {
    LogFormat("载入分辨率 窗体控件数量:%d  分辨率序号:%d", componentCount, state.ResolutionIndex);
    // An index of -1 or 10 (past the ten entries) becomes 8, so the entry read is always inside
    // the list, "1024x768" for those.
    if (state.ResolutionIndex < 0 || state.ResolutionIndex >= int32_t(kResolutionTexts.size()))
        state.ResolutionIndex = kDefaultResolutionIndex;
    TakeResolution(state, kResolutionTexts[static_cast<size_t>(state.ResolutionIndex)]);
}

void ResolutionComboboxChange(int selectedIndex, const std::string& selectedText,
                              TDisplayState& state) {
    // The text comes from the skin's list, not from kResolutionTexts, and is parsed as it stands.
    if (selectedIndex >= 0) {
        state.ResolutionIndex = selectedIndex;
        TakeResolution(state, selectedText);
    }
    LogFormat("g_sResolution %s", state.ResolutionText.c_str());
}

} // namespace tarn
