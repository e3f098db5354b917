/*
 * On Windows the object changes nothing and its state stays empty.
 */
#include "support/NameLocale.h"

namespace tarn::test {

struct TNameLocale::TState {};

TNameLocale::TNameLocale(bool) {}

TNameLocale::~TNameLocale() = default;

} // namespace tarn::test
