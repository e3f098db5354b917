// A stand-in for the launcher in the self-update tests. Given a number, it is the running
// launcher: it waits that many seconds or until it is ended. Without arguments it is the new
// launcher that the replacement script starts: it writes "started" into the file "marker" beside
// itself and ends.

#include <windows.h>

#include <cstdlib>
#include <cwchar>

int main(int argc, char** argv) {
    if (argc > 1) {
        Sleep(static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) * 1000);
        return 0;
    }
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return 2;
    wchar_t* name = std::wcsrchr(path, L'\\');
    if (!name || static_cast<size_t>(name - path) + 8 >= MAX_PATH)
        return 3;
    std::wcscpy(name + 1, L"marker");
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    const char text[] = "started\n";
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
    return ok && written == sizeof text - 1 ? 0 : 5;
}
