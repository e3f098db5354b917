/*
 * Keeps the game type in one function-local static string that every caller shares and may change.
 */
#include "serverlist/GameType.h"

namespace tarn {

std::string& GameType() {
    static std::string gameType;
    return gameType;
}

} // namespace tarn
