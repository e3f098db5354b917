/*
 * Builds the client's environment file: one compact JSON object gathered from the executable
 * record, the account session and the launch values, then written through WriteEncryptedFile.
 * TEnvObject keeps its members in insertion order and renders them with Quoted. GameEnvText fixes
 * the member order and decides which optional members appear. WriteGameEnv creates the parent
 * folders before it writes, and ReadGameEnvText parses the plain text back.
 */
#include "launch/GameEnv.h"

#include "config/SealedText.h"
#include "config/Utf8Path.h"
#include "text/Hex.h"

#include <filesystem>

namespace tarn {
namespace {

// The double quote and the backslash as the clients unescape them, and every control character
// as JSON requires (a raw line break would make the file unreadable to any JSON reader). All
// other characters, the slash and non-ASCII included, stand as themselves.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // The control test uses the unsigned value, so UTF-8 bytes above 0x7F, which are negative
        // as char, pass through unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\b')
            out += "\\b";
        else if (c == '\f')
            out += "\\f";
        else if (byte < 0x20)
            out += "\\u00" + HexText(std::string_view(&c, 1));
        else
            out += c;
    }
    return out + '"';
}

// Members in writing order; a repeated key replaces the earlier value in place, as a JSON
// object that is set twice would.
class TEnvObject {
public:
    // The search is linear, so a repeated key keeps its first position and takes the later value.
    void Set(const std::string& key, std::string value) {
        for (auto& member : FMembers)
            if (member.first == key) {
                member.second = std::move(value);
                return;
            }
        FMembers.emplace_back(key, std::move(value));
    }
    void SetText(const std::string& key, std::string_view text) { Set(key, Quoted(text)); }
    void SetNumber(const std::string& key, int64_t value) { Set(key, std::to_string(value)); }
    void SetTextIfAny(const std::string& key, std::string_view text) {
        if (!text.empty())
            SetText(key, text);
    }

    std::string Text() const {
        std::string out = "{";
        for (const auto& [key, value] : FMembers) {
            // A size above 1 means something already follows "{", so every member after the first
            // is preceded by a comma.
            if (out.size() > 1)
                out += ',';
            // Values are stored already rendered, as quoted text or bare digits, so only the key
            // is quoted here.
            out += Quoted(key) + ':' + value;
        }
        return out + '}';
    }

private:
    std::vector<std::pair<std::string, std::string>> FMembers;
};

// For example, "1920*1080" becomes "1920x1080" and an empty text becomes "1024x768". Every other
// character is kept as given.
std::string ResolutionMember(std::string text) {
    if (text.empty())
        text = "1024*768";
    for (char& c : text)
        if (c == '*')
            c = 'x';
    return text;
}

} // namespace

std::string GameEnvText(const TGameEnv& env) {
    const TExecutableStructure& record = env.Record;
    const TAccountSession& session = env.Session;
    const TLaunchValues& values = env.Values;
    TEnvObject object;
    // The order of these calls is the member order of the written JSON.
    object.SetNumber("channel", record.nGMChannel);
    object.SetNumber("gm", record.nGMNum);
    object.SetText("resolution", ResolutionMember(env.ResolutionText));
    object.SetNumber("serverId", env.ServerId);
    object.SetNumber("oper_mode", 1);
    object.SetText("modlist", record.sGameAddress);
    object.SetText("signkey", record.sSignKey);
    object.SetText("user_name", session.account);
    object.SetText("small_user_name", session.small_username);
    object.SetText("user_id", session.user_id);
    object.SetText("original_user_id", session.original_user_id);
    object.SetText("token", session.token);
    object.SetText("juhe_small_id", session.small_id);
    object.SetText("ext_uid", session.ext_uid);
    // ext_uid is first written from session.ext_uid. When session.uid is non-empty, it replaces
    // that value in the same position.
    object.SetTextIfAny("ext_uid", session.uid);
    object.SetText("juhe_subject", record.sSubject);
    object.SetText("juhe_game_id", record.sGameId);
    object.SetText("juhe_agent_id", record.sAgentId);
    object.SetText("juhe_place_id", record.sPlaceId);
    object.SetText("juhe_game_name", values.GameName);
    object.SetText("modID", values.ModId);
    object.SetText("subModID", values.SubModId);
    // PCPlatform is the text "1", while oper_mode above is the number 1.
    object.SetText("PCPlatform", "1");
    object.SetText("place_id", record.sPlaceId);
    object.SetText("promote_id", record.sPromoteId);
    object.SetText("ext_token", session.ext_token);
    object.SetTextIfAny("sdkAppid", record.sdkAppid);
    object.SetTextIfAny("sdkAppkey", record.sdkAppkey);
    object.SetTextIfAny("sdkChannel", record.sdkChannel);
    // Each key is written only when the map holds it with a non-empty value. Keys missing from
    // this list are never written.
    for (const char* key :
         {"CloseGameID", "baseUrl", "param1", "param2", "param3", "param4", "param5"})
        if (auto value = values.Optional.find(key); value != values.Optional.end())
            object.SetTextIfAny(key, value->second);
    // If any of the four values is empty, neither the values nor the three flag members are
    // written.
    if (!values.QQGameAppId.empty() && !values.QQGameAppKey.empty() &&
        !values.QQGameOpenId.empty() && !values.QQGameOpenKey.empty()) {
        object.SetNumber("IsTTQQ", 1);
        object.SetNumber("loadCancleClose", 1);
        object.SetNumber("pc_close_secoend_tips", 1);
        object.SetText("qqgame_appid", values.QQGameAppId);
        object.SetText("qqgame_appkey", values.QQGameAppKey);
        object.SetText("qqgame_openid", values.QQGameOpenId);
        object.SetText("qqgame_openkey", values.QQGameOpenKey);
    }
    object.SetTextIfAny("yx_extend", session.yx_extend);
    return object.Text();
}

std::optional<nlohmann::ordered_json> ReadGameEnvText(std::string_view text) {
    // With exceptions off, malformed input parses to a discarded value, which is not an object, so
    // bad text gives nullopt instead of throwing.
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

bool WriteGameEnv(const TGameEnv& env, const std::string& path, std::string* why) {
    const std::filesystem::path folder = Utf8Path(path).parent_path();
    std::error_code error;
    // An existing folder is used as it is, and create_directories makes every missing level. A
    // bare file name has an empty parent and skips this step.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error) &&
        !std::filesystem::create_directories(folder, error)) {
        if (why)
            *why = "cannot create " + Utf8Text(folder) + ": " + error.message();
        return false;
    }
    return WriteEncryptedFile(path, GameEnvText(env), why);
}

} // namespace tarn
