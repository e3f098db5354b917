#include "platform/InstanceMutex.h"

#include "platform/WideText.h"

#include <windows.h>

namespace tarn {
namespace {

constexpr wchar_t kInstanceProperty[] = L"TarnwickInstance";

// Atom names hold at most 255 characters; longer names are told apart by their start.
std::wstring AtomName(const std::string& name) {
    return WideFromUtf8(name).substr(0, 255);
}

struct TRaise {
    HANDLE Atom = nullptr;
    int Raised = 0;
};

BOOL CALLBACK RaiseIfMarked(HWND window, LPARAM parameter) {
    auto* raise = reinterpret_cast<TRaise*>(parameter);
    if (GetPropW(window, kInstanceProperty) != raise->Atom)
        return TRUE;
    ShowWindow(window, SW_SHOWNORMAL);
    // Through the topmost band and back: on top of every normal window, without staying
    // above them.
    constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
    SetForegroundWindow(window);
    ++raise->Raised;
    return TRUE; // every window of the instance, to the last
}

} // namespace

TInstanceMutex::TInstanceMutex(const std::string& name) {
    std::wstring wide = WideFromUtf8(name);
    for (wchar_t& c : wide)
        if (c == L'\\')
            c = L'_';
    FHandle = CreateMutexW(nullptr, FALSE, wide.c_str());
    // Another launcher may hold it with rights this one lacks; it exists all the same.
    FFirst = FHandle != nullptr ? GetLastError() != ERROR_ALREADY_EXISTS
                                : GetLastError() != ERROR_ACCESS_DENIED;
}

TInstanceMutex::~TInstanceMutex() {
    if (FHandle)
        CloseHandle(FHandle);
}

void MarkInstanceWindow(void* window, const std::string& name) {
    // The atom outlives the window; the table holds a name only once however often it is added.
    const ATOM atom = GlobalAddAtomW(AtomName(name).c_str());
    if (atom != 0)
        SetPropW(static_cast<HWND>(window), kInstanceProperty,
                 reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
}

int RaiseInstanceWindows(const std::string& name) {
    const ATOM atom = GlobalFindAtomW(AtomName(name).c_str());
    if (atom == 0)
        return 0;
    TRaise raise{reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)), 0};
    EnumWindows(RaiseIfMarked, reinterpret_cast<LPARAM>(&raise));
    return raise.Raised;
}

} // namespace tarn
