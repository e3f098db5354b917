#include "platform/DesktopEntry.h"

#include "platform/Executable.h"
#include "platform/Files.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarn {
namespace {

// What a program prints on its standard output, without the final line break.
std::string OutputOf(const std::string& program, const std::string& argument) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string name = program, value = argument;
    char* argv[] = {name.data(), value.data(), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    std::array<char, 512> buffer{};
    for (ssize_t n; started && (n = read(out[0], buffer.data(), buffer.size())) != 0;) {
        if (n > 0)
            text.append(buffer.data(), static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    if (started)
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A string value of the entry: line breaks and tabs must not end the value or start a key.
std::string EntryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// One argument of the Exec key: inside double quotes, '"', '`', '$' and '\' take a backslash;
// '%' is doubled as field codes require. The whole is then a string value, so every backslash
// is doubled once more.
std::string ExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return EntryValue(quoted + '"');
}

} // namespace

std::string DesktopFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    std::string folder = OutputOf("xdg-user-dir", "DESKTOP");
    // The tool answers the home folder itself when no desktop folder is configured.
    if (folder.empty() || folder.front() != '/' ||
        std::filesystem::path(folder) == std::filesystem::path(home))
        folder = std::string(home) + "/Desktop";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string DesktopEntryPath(const std::string& folder, const std::string& title) {
    std::string name = title;
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    return folder + name + ".desktop";
}

std::string DesktopEntryText(const std::string& target, const std::string& title) {
    std::string folder = FolderOf(target);
    if (folder.size() > 1)
        folder.pop_back();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           EntryValue(title) +
           "\n"
           "Exec=" +
           ExecArgument(target) +
           "\n"
           "Path=" +
           EntryValue(folder) +
           "\n"
           "Terminal=false\n";
}

bool CreateDesktopEntry(const std::string& folder, const std::string& target,
                        const std::string& title) {
    const std::string path = DesktopEntryPath(folder, title);
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return true;
    std::filesystem::create_directories(folder, error);
    return WriteFileAtomically(path, DesktopEntryText(target, title), 0755);
}

} // namespace tarn
