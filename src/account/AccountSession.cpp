/*
 * Resets a session by building a default one, moving over only the fields the player chose or
 * earlier requests obtained, then move-assigning it back. Every other field, including user_id and
 * the tokens, returns to its default. A field added to TAccountSession is therefore cleared unless
 * it is listed here.
 */
#include "account/AccountSession.h"

#include <utility>

namespace tarn {

void ClearLoginState(TAccountSession& session) {
    TAccountSession fresh;
    fresh.account = std::move(session.account);
    fresh.password = std::move(session.password);
    fresh.password_mode = session.password_mode;
    fresh.code_type = std::move(session.code_type);
    fresh.phone_token = std::move(session.phone_token);
    fresh.sessionid = std::move(session.sessionid);
    fresh.query_key = std::move(session.query_key);
    fresh.yx_extend = std::move(session.yx_extend);
    fresh.domain = std::move(session.domain);
    fresh.alliance = std::move(session.alliance);
    fresh.promotion_id = std::move(session.promotion_id);
    fresh.promotion_type = std::move(session.promotion_type);
    session = std::move(fresh);
}

} // namespace tarn
