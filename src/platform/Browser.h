#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarn {

// True only for an absolute http:// or https:// address (scheme in any case) that names a
// host and holds no spaces or control characters.
bool IsWebAddress(std::string_view address);

// Opens address in the desktop's web browser and returns without waiting for it. Addresses
// come from the operator's skin, so anything but a web address is refused: a skin must not
// be able to open local files or hand other schemes to the desktop. False when refused or
// when no browser opener can be started; noBrowser runs later, on another thread, when the
// opener started but found no browser that took the address.
bool OpenUrlInBrowser(const std::string& address, std::function<void()> noBrowser = {});

} // namespace tarn
