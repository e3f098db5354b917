#pragma once

namespace tarn {

// The game-family code that selects the family whose client is "Velsaro.exe"; any other value
// selects the "Game.exe" family. Only a mod list sets the launcher's game type, and only to
// exactly this.
inline constexpr char kMorrowGameType[] = "Morrow";

} // namespace tarn
