#pragma once

#include "account/AccountSession.h"
#include "net/HttpClient.h"

#include <string>

namespace tarn {

// What one account request's reply means for the caller.
struct TReplyOutcome {
    bool Ok = false;
    std::string ResultStr;    // on success: "data" as compact JSON, or its text when it is a text
    bool ShowMessage = false; // a message box with Message is due (its text may be empty)
    std::string Message;
};

// The reply text: the body decoded with the character set its content type names (GBK and its
// relatives through the ANSI code page; anything else, and no name, as UTF-8).
std::string ReplyText(const THttpResponse& reply);

// Checks an account service reply. aError names the operation for failure messages; when it is
// empty, ordinary refusals are silent. A message longer than a box can show is cut, marked "…". A
// refusal while a login credential is held clears the credential instead of showing its message.
TReplyOutcome CheckReply(const THttpResponse& reply, const std::string& aError,
                         TAccountSession& session);

} // namespace tarn
