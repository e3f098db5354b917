#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tarn {

// What the application object needs from the skinned main window. The window owns its
// controls; the application object only asks it to show state, so it never touches a widget.
// Every operation does nothing for a control the skin does not have.
class IuMainWindow {
public:
    virtual ~IuMainWindow() = default;

    // Every information label shows the message in the colour (a TColor, 0x00BBGGRR).
    virtual void ShowStatus(uint32_t colour, const QString& message) = 0;
    // Only the start, recovery, register and change-password buttons (exact classes).
    virtual void SetButtonsEnabled(bool enabled) = 0;
    // The remembered login: clears the account input's help text and fills both inputs.
    virtual void FillRememberedLogin(const QString& account, const QString& password) = 0;
    // Replaces the items of every resolution list and selects index.
    virtual void FillResolutionLists(const QStringList& texts, int index) = 0;
    virtual int ComponentCount() const = 0;
    virtual void ToggleResolutionList() = 0;
    // The game-settings dialog, centred and modal; true when it ended with OK.
    virtual bool ShowGameSettingDialog() = 0;
    // The login toggle's check state; nullopt when the skin has no toggle.
    virtual std::optional<bool> LoginExchangeChecked() const = 0;
    virtual void ShowPhoneButton(bool visible) = 0;
    // The phone-code button's caption and enabled state, for its countdown.
    virtual void SetPhoneButton(const QString& caption, bool enabled) = 0;
    virtual QString PhoneButtonHint() const = 0;
    // The notice page for the skin's browser.
    virtual void ShowWebPage(const QString& html) = 0;
};

} // namespace tarn
