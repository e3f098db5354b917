#pragma once

#include <string>

namespace tarn::test {

// A place for a key/value store that no other test and no real launcher uses, removed with
// everything in it: a file in a temporary folder, or on Windows a key of its own below
// HKEY_CURRENT_USER.
class TScratchStore {
public:
    TScratchStore();
    ~TScratchStore();
    TScratchStore(const TScratchStore&) = delete;
    TScratchStore& operator=(const TScratchStore&) = delete;

    const std::string& Location() const { return FLocation; }

private:
    std::string FLocation;
};

} // namespace tarn::test
