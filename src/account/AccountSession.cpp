#include "account/AccountSession.h"

namespace tarn {

TAccountSession& AccountSession() {
    static TAccountSession session;
    return session;
}

TRequestEnvironment& RequestEnvironment() {
    static TRequestEnvironment environment;
    return environment;
}

} // namespace tarn
