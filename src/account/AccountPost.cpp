/*
 * Posts account forms and builds masked log lines for them. A request's entries become the form
 * body of the HTTP post. SendLogLine rebuilds the same entries as comma-joined name=value text,
 * with secret values masked.
 */
#include "account/AccountPost.h"

#include "account/AccountService.h"
#include "account/RequestSigning.h"
#include "log/Mask.h"

namespace tarn {

THttpResponse PostAccountRequest(const std::string& url, const TEntryList& list,
                                 const THttpOptions& options) {
    return HttpPost(url, FormBody(list), options);
}

std::string SendLogLine(const TEntryList& list) {
    std::string line = "发送: ";
    bool first = true;
    for (const std::string& entry : list) {
        if (!first)
            line += ',';
        first = false;
        const size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        // An entry without '=' is logged as its whole text for the name, with an empty value.
        const std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
        if (name == "ext") {
            // Base64 hides nothing, so the extension is logged as its masked object.
            const std::optional<std::string> json = DecodeExtension(value);
            // When ext is not Base64 of valid JSON, the raw value is masked as a whole instead.
            line += "ext=" + (json ? MaskSecretFields(*json) : MaskSecret(value));
        } else {
            line += name + "=" + (IsSecretFieldName(name) ? MaskSecret(value) : value);
        }
    }
    return line;
}

std::string ReplyLogLine(const std::string& replyText) {
    return "返回: " + MaskSecretFields(replyText);
}

} // namespace tarn
