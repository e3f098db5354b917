/*
 * Defaulted members: here the guard keeps and restores nothing.
 */
#include "Utf8Console.h"

namespace tarn {

TUtf8Console::TUtf8Console() = default;

TUtf8Console::~TUtf8Console() = default;

} // namespace tarn
