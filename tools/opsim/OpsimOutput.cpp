/*
 * Writes each line to stdout under one static mutex and flushes it, so lines never mix.
 */
#include "OpsimOutput.h"

#include <iostream>
#include <mutex>

namespace tarn {

void PrintOpsimLine(std::string_view line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cout << line << '\n' << std::flush;
}

} // namespace tarn
