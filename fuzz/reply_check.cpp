#include "account/AccountSession.h"
#include "account/ReplyCheck.h"
#include "net/HttpClient.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The first byte picks the content type's character set; the rest is the reply body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    tarn::THttpResponse reply;
    reply.Ok = true;
    reply.Status = 200;
    reply.ContentType = data[0] & 1 ? "application/json; charset=GBK" : "application/json";
    reply.Body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    tarn::TAccountSession session;
    if (data[0] & 2)
        session.login_credential = "credential";
    tarn::CheckReply(reply, data[0] & 4 ? "登录" : "", session);
    return 0;
}
