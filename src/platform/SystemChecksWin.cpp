/*
 * Windows versions of the start-up checks. CorrectColourDepth reads the primary display's current
 * mode and, if it is not 32 bits per pixel, asks for only that field to change.
 * AddFirewallException runs inside a COM scope. It creates the policy and a rule object by ProgID,
 * describes an inbound allow rule for the executable in every profile, drops any rule of that name
 * and adds the new one. Each failing step returns a message built by Failed.
 */
#include "platform/SystemChecks.h"

#include "platform/ComPtrWin.h"
#include "platform/PrimaryDisplay.h"
#include "platform/WideText.h"

#include <windows.h>

#include <netfw.h>
#include <objbase.h>
#include <oleauto.h>

namespace tarn {
namespace {

// Owns a BSTR made from UTF-8 text and frees it on destruction; copying is deleted so it is freed
// once.
class TBstr {
public:
    explicit TBstr(const std::string& utf8) : FText(SysAllocString(WideFromUtf8(utf8).c_str())) {}
    ~TBstr() { SysFreeString(FText); }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    operator BSTR() const { return FText; }

private:
    BSTR FText;
};

// COM for the calls of one routine: the user-interface thread has it already (Qt starts it),
// any other thread gets it for the duration.
class TComScope {
public:
    TComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    // Uninitializes only after a successful start, including when the thread already had COM, as
    // each successful CoInitializeEx needs its own match.
    ~TComScope() {
        if (SUCCEEDED(FResult))
            CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    HRESULT FResult;
};

std::string Failed(const char* step, HRESULT result) {
    char code[16];
    // Eight upper-case hex digits: step "adding the firewall rule" with 0x80004005 gives "adding
    // the firewall rule failed (0x80004005)".
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string(step) + " failed (" + code + ")";
}

} // namespace

bool ColourDepthCorrectionApplies() {
    return true;
}

std::optional<long> CorrectColourDepth() {
    const std::wstring device = PrimaryDisplayDevice();
    // Null names the current display when no device is marked primary.
    const wchar_t* name = device.empty() ? nullptr : device.c_str();
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(name, ENUM_CURRENT_SETTINGS, &mode) || mode.dmBitsPerPel == 32)
        return std::nullopt;
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_BITSPERPEL;
    const LONG result = ChangeDisplaySettingsExW(name, &mode, nullptr, 0, nullptr);
    if (result == DISP_CHANGE_SUCCESSFUL)
        return std::nullopt;
    return result;
}

bool FirewallExceptionApplies() {
    return true;
}

std::string AddFirewallException(const std::string& ruleName, const std::string& exePath) {
    // Declared first so it ends last, after the COM pointers and strings below are released.
    TComScope com;
    CLSID policyClass{}, ruleClass{};
    if (HRESULT hr = CLSIDFromProgID(L"HNetCfg.FwPolicy2", &policyClass); FAILED(hr))
        return Failed("finding the firewall policy", hr);
    if (HRESULT hr = CLSIDFromProgID(L"HNetCfg.FWRule", &ruleClass); FAILED(hr))
        return Failed("finding the firewall rule", hr);
    TComPtr<INetFwPolicy2> policy;
    TComPtr<INetFwRules> rules;
    TComPtr<INetFwRule> rule;
    if (HRESULT hr = CoCreateInstance(policyClass, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(INetFwPolicy2), policy.OutVoid());
        FAILED(hr))
        return Failed("creating the firewall policy", hr);
    if (HRESULT hr = policy->get_Rules(rules.Out()); FAILED(hr))
        return Failed("reading the firewall rules", hr);
    if (HRESULT hr = CoCreateInstance(ruleClass, nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(INetFwRule), rule.OutVoid());
        FAILED(hr))
        return Failed("creating a firewall rule", hr);
    const TBstr name(ruleName), application(exePath);
    // All six setters run before any result is checked; the first failure found is reported.
    const HRESULT set[] = {rule->put_Name(name),
                           rule->put_ApplicationName(application),
                           rule->put_Action(NET_FW_ACTION_ALLOW),
                           rule->put_Direction(NET_FW_RULE_DIR_IN),
                           rule->put_Profiles(NET_FW_PROFILE2_ALL),
                           rule->put_Enabled(VARIANT_TRUE)};
    for (HRESULT hr : set)
        if (FAILED(hr))
            return Failed("describing the firewall rule", hr);
    // A launcher that moved keeps one rule, for where it is now.
    rules->Remove(name);
    if (HRESULT hr = rules->Add(rule.Get()); FAILED(hr))
        return Failed("adding the firewall rule", hr);
    return {};
}

} // namespace tarn
