#include "ScratchStore.h"

#include <random>
#include <windows.h>

namespace tarn::test {

TScratchStore::TScratchStore() {
    FLocation = "Software\\TarnwickTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(std::random_device{}());
}

TScratchStore::~TScratchStore() {
    const std::wstring key(FLocation.begin(), FLocation.end()); // ASCII only
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

} // namespace tarn::test
