#pragma once

#include <string>
#include <vector>

namespace tarn {

// The program's arguments after its name, in UTF-8. On Windows main's argv is in the ANSI code
// page, which loses names beyond it, so the arguments come from the wide command line there.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace tarn
