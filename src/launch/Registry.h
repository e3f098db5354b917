#pragma once

#include "platform/KeyValueStore.h"

#include <string>

namespace tarn {

// Text values under a key path of the machine-wide store (which stands for the registry).
// ReadRegValue stores the value, trimmed of surrounding blanks, in value (empty when the name
// is missing) and answers true when it is non-empty.
bool ReadRegValue(const std::string& keyPath, const std::string& name, std::string& value,
                  const TKeyValueStore& store = TKeyValueStore());
// True when the value was written.
bool WriteRegValue(const std::string& keyPath, const std::string& name, const std::string& value,
                   TKeyValueStore store = TKeyValueStore());

} // namespace tarn
