#pragma once

#include <QString>

namespace tarn {

// What the skinned controls may ask of the application object. The order of the operations is
// the order of the interface's slots and stays fixed.
class IuApplication {
public:
    virtual ~IuApplication() = default;

    virtual void StartGame() = 0;
    virtual void ExitLauncher() = 0;
    virtual void ShowNewAccount() = 0;
    virtual void ShowChangePwd() = 0;
    virtual void ShowGetBackPwd() = 0;
    virtual void OpenURL(const QString& address) = 0;
    virtual void ShowGameSetting() = 0;
    virtual void StartRepair() = 0;
    virtual void ToggleResolutionList() = 0;
    virtual void ShowPhoneRegAccount() = 0;
    virtual void SetLoginPasswd() = 0;
    virtual void LoginQueryQQandWXUrl(int kind) = 0;
    virtual void Start360() = 0;
};

} // namespace tarn
