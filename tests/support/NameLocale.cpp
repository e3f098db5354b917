/*
 * Sets the calling thread's locale to C or C.UTF-8 while the object lives; the destructor
 * reinstates the previous locale, then frees its own.
 */
#include "support/NameLocale.h"

#include <locale.h>

namespace tarn::test {

struct TNameLocale::TState {
    locale_t Locale;
    locale_t Previous;
};

TNameLocale::TNameLocale(bool utf8) : FState(std::make_unique<TState>()) {
    FState->Locale = newlocale(LC_ALL_MASK, utf8 ? "C.UTF-8" : "C", static_cast<locale_t>(0));
    FState->Previous = uselocale(FState->Locale);
}

TNameLocale::~TNameLocale() {
    uselocale(FState->Previous);
    freelocale(FState->Locale);
}

} // namespace tarn::test
