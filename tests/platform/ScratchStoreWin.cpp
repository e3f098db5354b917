/*
 * Names a key under Software\\TarnwickTests from the process id and a random number; destruction
 * deletes everything below the key, then the key itself.
 */
#include "ScratchStore.h"

#include <windows.h>

#include <random>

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
