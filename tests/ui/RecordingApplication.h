/*
 * Every IuApplication operation is kept as a string in Calls, in call order; OpenURL and
 * LoginQueryQQandWXUrl append their argument after a space. When Caller is set, each Record also
 * notes whether that widget was enabled at the moment of the call.
 */
#pragma once

#include "app/Application.h"

#include <QWidget>
#include <string>
#include <vector>

namespace tarn::test {

// Keeps every operation the skinned controls ask of the application object, in order.
class TRecordingApplication : public IuApplication {
public:
    std::vector<std::string> Calls;
    // Holds only the value from the latest call, and stays true until a call happens with Caller
    // set.
    bool CallerEnabledDuringCall = true;
    // Not owned: it must outlive every call while set, and when null nothing is checked.
    QWidget* Caller = nullptr;

    void Record(std::string call) {
        Calls.push_back(std::move(call));
        if (Caller)
            CallerEnabledDuringCall = Caller->isEnabled();
    }
    void StartGame() override { Record("StartGame"); }
    void ExitLauncher() override { Record("ExitLauncher"); }
    void ShowNewAccount() override { Record("ShowNewAccount"); }
    void ShowChangePwd() override { Record("ShowChangePwd"); }
    void ShowGetBackPwd() override { Record("ShowGetBackPwd"); }
    void OpenURL(const QString& address) override { Record("OpenURL " + address.toStdString()); }
    void ShowGameSetting() override { Record("ShowGameSetting"); }
    void StartRepair() override { Record("StartRepair"); }
    void ToggleResolutionList() override { Record("ToggleResolutionList"); }
    void ShowPhoneRegAccount() override { Record("ShowPhoneRegAccount"); }
    void SetLoginPasswd() override { Record("SetLoginPasswd"); }
    void LoginQueryQQandWXUrl(int kind) override {
        Record("LoginQueryQQandWXUrl " + std::to_string(kind));
    }
    void Start360() override { Record("Start360"); }
};

} // namespace tarn::test
