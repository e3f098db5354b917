#pragma once

#include <string_view>

namespace tarn {

// Two rules compare dotted version texts, and they differ on purpose: each matches what its
// peer writes.

// File versions as a version resource holds them ("1.2.3.4"): 1 when a is newer, -1 when
// older, 0 when equal, -2 when the two have different numbers of dot-separated parts. A part
// that is not a decimal number counts as -1.
int CompareFileVersions(std::string_view a, std::string_view b);

// Whether the version a version file publishes (remote) asks to replace the installed one
// (local): true when local is empty; otherwise the dotted parts are compared position by
// position over the remote parts (empty remote parts skipped, a part that is not a number
// counts as 0, a missing local part as 0), and the first remote part above its local part
// answers true, whatever came before it.
bool PublishedVersionIsNewer(std::string_view local, std::string_view remote);

} // namespace tarn
