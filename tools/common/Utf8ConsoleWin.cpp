#include "Utf8Console.h"

#include <windows.h>

namespace tarn {

// Without a console (output to a pipe or a file) the code page is 0 and the bytes go out as
// they are.
TUtf8Console::TUtf8Console() : FSaved(GetConsoleOutputCP()) {
    if (FSaved != 0 && FSaved != CP_UTF8)
        SetConsoleOutputCP(CP_UTF8);
}

TUtf8Console::~TUtf8Console() {
    if (FSaved != 0 && FSaved != CP_UTF8)
        SetConsoleOutputCP(FSaved);
}

} // namespace tarn
