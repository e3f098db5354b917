#pragma once

#include <string>

namespace tarn {

// One launcher per title on Windows: a named mutex that lives as long as its holder, which the
// system drops however the holder ends (Windows only).
class TInstanceMutex {
public:
    // Creates the mutex of name, or opens the one another process made. Backslashes in the name
    // become '_': the title is the operator's text, and a backslash would make the name a path
    // into the system's object namespace.
    explicit TInstanceMutex(const std::string& name);
    ~TInstanceMutex();
    TInstanceMutex(const TInstanceMutex&) = delete;
    TInstanceMutex& operator=(const TInstanceMutex&) = delete;

    // No other process held the name when this one was made. Testing and creating are one step,
    // so two launchers started together never both pass.
    bool First() const { return FFirst; }

private:
    void* FHandle = nullptr;
    bool FFirst = false;
};

// Marks a top-level window (an HWND) as a window of the launcher instance name, so that a later
// copy can find and raise it.
void MarkInstanceWindow(void* window, const std::string& name);

// Shows every top-level window marked with name normally, brings it to the top of the normal
// band and makes the last one the foreground window. The number of windows raised.
int RaiseInstanceWindows(const std::string& name);

} // namespace tarn
