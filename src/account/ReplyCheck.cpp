#include "account/ReplyCheck.h"

#include "net/JsonDocument.h"
#include "platform/CodePage.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

namespace tarn {
namespace {

bool NamesChineseCharset(std::string type) {
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type.find("gbk") != std::string::npos || type.find("gb2312") != std::string::npos ||
           type.find("gb18030") != std::string::npos;
}

// A box taller than the screen would hide its own OK button, so a service's message is shown
// only up to this many bytes (cut at a character's start).
constexpr size_t kMaxShownMessageBytes = 1024;

TReplyOutcome Refusal(std::string message) {
    if (message.size() > kMaxShownMessageBytes) {
        message.resize(Utf8CutLength(message, kMaxShownMessageBytes));
        message += "…";
    }
    return TReplyOutcome{false, {}, true, std::move(message)};
}

TReplyOutcome SilentRefusal() {
    return TReplyOutcome{};
}

} // namespace

std::string ReplyText(const THttpResponse& reply) {
    return NamesChineseCharset(reply.ContentType) ? AnsiToUtf8(reply.Body) : reply.Body;
}

TReplyOutcome CheckReply(const THttpResponse& reply, const std::string& aError,
                         TAccountSession& session) {
    // A transfer that failed, or an error status, whatever body came with it.
    if (!reply.Ok)
        return Refusal(aError + ", 原因:" + reply.Error);
    const std::string text = ReplyText(reply);
    if (text.empty())
        return SilentRefusal();
    // Bounded in depth: "msg" and "data" are turned back into text, once per level.
    const std::optional<nlohmann::ordered_json> document =
        ParseBoundedJson<nlohmann::ordered_json>(text);
    if (!document)
        return Refusal("连接服务器失败.");
    const nlohmann::ordered_json& json = *document;
    std::string msg;
    if (json.is_object() && json.contains("msg"))
        msg = json["msg"].is_string() ? json["msg"].get<std::string>() : json["msg"].dump();
    if (msg.find("存在") != std::string::npos)
        return Refusal("登录失败，" + msg);
    if (msg.find("成功") != std::string::npos) {
        if (!json.contains("data") || json["data"].is_null())
            return Refusal("获取令牌错误！");
        const nlohmann::ordered_json& data = json["data"];
        TReplyOutcome success;
        success.Ok = true;
        success.ResultStr =
            data.is_string()
                ? data.get<std::string>()
                : data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return success;
    }
    if (aError.empty())
        return SilentRefusal();
    if (!session.credential_account.empty() || !session.login_credential.empty()) {
        session.credential_account.clear();
        session.login_credential.clear();
        return SilentRefusal();
    }
    return Refusal(msg);
}

} // namespace tarn
