/*
 * Names a file in the system temporary folder after a random number, never creates it, and removes
 * it on destruction with errors ignored.
 */
#include "ScratchStore.h"

#include <filesystem>
#include <random>

namespace tarn::test {

TScratchStore::TScratchStore() {
    FLocation = (std::filesystem::temp_directory_path() /
                 ("tarn-store-" + std::to_string(std::random_device{}()) + ".ini"))
                    .string();
}

TScratchStore::~TScratchStore() {
    std::error_code ignored;
    std::filesystem::remove(FLocation, ignored);
}

} // namespace tarn::test
