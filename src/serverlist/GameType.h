#pragma once

#include <string>

namespace tarn {

// The launcher-wide game-family code. "Morrow" selects the family whose client is
// "Velsaro.exe"; any other value the "Game.exe" family. Only a mod list sets it, and only to
// exactly "Morrow". Used on the UI thread.
std::string& GameType();

inline constexpr char kMorrowGameType[] = "Morrow";

} // namespace tarn
