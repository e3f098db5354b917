#include "platform/Browser.h"

#include "platform/WideText.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <system_error>
#include <thread>

namespace tarn {

bool OpenUrlInBrowser(const std::string& address, std::function<void()> noBrowser) {
    if (!IsWebAddress(address))
        return false;
    // The shell may take a while to hand the address over (it can start the browser first), and
    // the caller is the user-interface thread.
    try {
        std::thread([wide = WideFromUtf8(address), noBrowser = std::move(noBrowser)] {
            // Shell handlers expect an apartment on the thread that calls them.
            const HRESULT com =
                CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            const auto result = reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
            if (SUCCEEDED(com))
                CoUninitialize();
            if (result <= 32 && noBrowser)
                noBrowser();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

} // namespace tarn
