#include "platform/ProcessStart.h"

namespace tarn {
namespace {

// One argument as CommandLineToArgvW reads it back: inside double quotes, a run of backslashes
// is literal unless a double quote follows, in which case each backslash is doubled and the
// quote itself escaped; a run at the very end is doubled so that it does not escape the
// closing quote.
std::string QuotedArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + '"';
}

} // namespace

std::string WindowsCommandLine(const std::string& program,
                               const std::vector<std::string>& arguments) {
    // The program's own name is read up to the closing quote with no escapes at all, and a file
    // name cannot hold a double quote.
    std::string line = '"' + program + '"';
    for (const std::string& argument : arguments)
        line += ' ' + QuotedArgument(argument);
    return line;
}

} // namespace tarn
