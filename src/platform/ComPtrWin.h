#pragma once

// Releases a COM interface when it goes out of scope (shell links, the firewall rule).

#include <objbase.h>

namespace tarn {

template <typename T> class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() {
        if (FPointer)
            FPointer->Release();
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    T* operator->() const { return FPointer; }
    T* Get() const { return FPointer; }
    T** Out() { return &FPointer; }
    void** OutVoid() { return reinterpret_cast<void**>(&FPointer); }

private:
    T* FPointer = nullptr;
};

} // namespace tarn
