#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarn {

struct TGateReply;
enum class TGateDialog;
struct TSmallInfo;

// The icon of a message box.
enum class TBoxIcon { biNone, biError, biInformation, biWarning };

// The account dialogs that live for the whole run and are opened by the main window's buttons.
enum class TAccountDialog { adNewAccount, adPhoneRegAccount, adChangePwd, adGetBackPwd };

// One node of the server tree: a group, or a server given by its index in the server list.
// Its text stays in the list's UTF-8 until the tree paints the node.
struct TServerTreeNode {
    bool IsGroup = false;
    std::string Text;
    int ServerIndex = -1;
    bool Active = true;
};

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
    // The notice page for the skin's browser, and the address the skin gives it.
    virtual void ShowWebPage(const QString& html) = 0;
    virtual QString WebBrowserStartAddress() const = 0;

    virtual bool HasServerTree() const = 0;
    virtual bool ServerTreeEnabled() const = 0;
    // Replaces the tree's nodes, expands them, and when defaultNode (an index into nodes) is
    // not -1 scrolls its group to the top and selects it.
    virtual void FillServerTree(std::vector<TServerTreeNode> nodes, int defaultNode) = 0;
    // The tree's selected node: nullopt when there is none, else its server index (-1 for a
    // group node).
    virtual std::optional<int> SelectedServerNode() const = 0;
    // Lists the servers of the tree's nodes (text, server index) in every server combobox.
    virtual void FillServerComboboxes(const std::vector<TServerTreeNode>& nodes) = 0;
    // A reply of the login gate: a message box, and the account dialogs it closes or re-enables.
    virtual void ShowGateReply(const TGateReply& reply) = 0;
    // Whether the account dialog is open with its request sent and not yet answered.
    virtual bool AwaitsGateReply(TGateDialog dialog) const = 0;

    // The texts of the skin's account and password inputs (empty when the skin has none).
    virtual QString AccountText() const = 0;
    virtual QString PasswordText() const = 0;
    virtual bool HasPhoneButton() const = 0;
    // A modal application message box with an OK button.
    virtual void ShowMessageBox(const QString& text, const QString& caption, TBoxIcon icon) = 0;
    // Opens one of the lasting account dialogs centred over the window, without waiting; the
    // password change and recovery take all input of the launcher while they are open.
    virtual void ShowAccountDialog(TAccountDialog dialog) = 0;
    // The sub-account choice after a login, centred and modal; returns when it has closed.
    virtual void ShowSmallAccountDialog(const std::vector<TSmallInfo>& entries) = 0;
    // The real-name binding after a scan login, centred and modal; returns when it has closed.
    virtual void ShowRealNameDialog() = 0;

    // Download progress: the skin's current-file bar, overall bar and information label.
    virtual bool HasCurProgressBar() const { return false; }
    virtual bool HasAllProgressBar() const { return false; }
    virtual bool HasInfoLabel() const { return false; }
    // A bar's range 0..max and its position (64-bit: byte counts of large files).
    virtual void SetCurProgress(int64_t /*max*/, int64_t /*position*/) {}
    virtual void SetAllProgress(int64_t /*max*/, int64_t /*position*/) {}
    // Whether the information label has room for the whole text.
    virtual bool StatusFits(const QString& /*text*/) const { return true; }
    virtual void SetServerTreeEnabled(bool /*enabled*/) {}
    // A message that stays in view while the status line moves on (why an update pass failed):
    // on a second information label, which ShowStatus then leaves alone, or, in a skin with
    // one, as the status label's hint. An empty message takes it away.
    virtual void ShowStandingNotice(uint32_t /*colour*/, const QString& /*message*/) {}
};

} // namespace tarn
