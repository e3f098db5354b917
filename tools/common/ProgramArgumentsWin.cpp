/*
 * Rebuilds the arguments from the process's wide command line, dropping the program name, and
 * converts each to UTF-8; argc and argv go unused.
 */
#include "ProgramArguments.h"
#include "config/Utf8Path.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

namespace tarn {

std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(Utf8Text(std::filesystem::path(wide[i])));
    LocalFree(wide);
    return args;
}

} // namespace tarn
