#pragma once

#include <string>

namespace tarn {

// Writes a batch script (its bytes as given: ANSI text with CR LF line ends) into the user's
// temporary folder under a new GUID name and starts it hidden at idle priority in the working
// folder, without waiting. The script outlives the launcher, which usually ends next (Windows
// only). False with the reason when it could not be written or started.
bool StartHiddenScript(const std::string& scriptBytes, const std::string& workingFolder,
                       std::string* why = nullptr);

} // namespace tarn
