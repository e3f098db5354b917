// A stand-in client for the command-line tests: writes the arguments the system's parser gives
// it, after the first (the file to write), as UTF-8, each followed by a NUL.

#include <windows.h>

#include <cstdio>
#include <shellapi.h>
#include <string>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2)
        return 2;
    std::string out;
    for (int i = 2; i < count; ++i) {
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(size), '\0'); // with the NUL
        WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, text.data(), size, nullptr, nullptr);
        out += text;
    }
    FILE* file = _wfopen(arguments[1], L"wb");
    if (!file)
        return 3;
    const bool written = fwrite(out.data(), 1, out.size(), file) == out.size();
    fclose(file);
    LocalFree(arguments);
    return written ? 0 : 4;
}
