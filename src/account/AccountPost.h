#pragma once

#include "account/AccountService.h"
#include "account/RequestFields.h"
#include "net/HttpClient.h"

#include <string>

namespace tarn {

// Posts a signed list to an account service address as a form (AccountPostOptions unless given).
// Blocks, so callers run it beside the window.
THttpResponse PostAccountRequest(const std::string& url, const TEntryList& list,
                                 const THttpOptions& options = AccountPostOptions());

// The log lines of a request and of its reply. Secret values (passwords, codes, tokens,
// credentials, session ids) are masked, also inside "ext", which is logged decoded.
std::string SendLogLine(const TEntryList& list);
std::string ReplyLogLine(const std::string& replyText);

} // namespace tarn
