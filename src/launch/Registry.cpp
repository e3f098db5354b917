/*
 * Thin wrappers over TKeyValueStore for text values. Reading trims blanks and reports whether any
 * text remains.
 */
#include "launch/Registry.h"

namespace tarn {

bool ReadRegValue(const std::string& keyPath, const std::string& name, std::string& value,
                  const TKeyValueStore& store) {
    std::string text = store.Read(keyPath, name).value_or("");
    const auto first = text.find_first_not_of(" \t");
    text = first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    value = text;
    return !value.empty();
}

bool WriteRegValue(const std::string& keyPath, const std::string& name, const std::string& value,
                   TKeyValueStore store) {
    return store.Write(keyPath, name, value);
}

} // namespace tarn
