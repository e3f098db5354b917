#pragma once

#include "app/MainWindowPort.h"
#include "ui/controls/Forms.h"
#include "ui/dialogs/MessageBox.h"

#include <QRegion>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

class TuClientApp;
class TSplashForm;
class TFrmSetting;
class TuWebBrowser;
class TuTreeView;
class TuEdit;
class TuResolutionCombobox;
class TuPhoneBtn;
class TCheckImageButton;
class TuProgressBar;
class TuInfLable;
class TAccountDialogBase;
class TFrmNewAccount;
class TFrmPhoneRegAccount;
class TFRMChangePWD;
class TfrmGetBackPwd;
enum class TGateDialog;

// The launcher's main window: an empty borderless form that fills itself from the skin carried
// in the executable, binds the skinned controls and shows what the application object asks.
class TMainForm : public TuForm, public IuMainWindow {
public:
    TMainForm(TuClientApp& app, TSplashForm* splash, QWidget* parent = nullptr);

    // Records the home folder, loads the skin of exePath, hands the window to the application
    // object and opens it.
    void FormCreate(const std::string& exePath);
    // Applies a component stream (already deciphered and inflated) and binds the controls.
    void LoadFromComponentStream(std::string_view stream);

    // The game-settings dialog; its folder link offers the game-folder choice.
    void SetSettingDialog(TFrmSetting* dialog);
    // Or how to make it when it is first shown (the window owns what make returns): most runs
    // never open it, and building it held up the first frame.
    void SetSettingDialogMaker(std::function<TFrmSetting*()> make);
    // Where this window and its account dialogs show their messages (an application message
    // box unless set).
    void SetMessageBox(TMessageBoxFn messageBox);

    // Brings this window to the front and its open dialogs (and their message boxes) above it,
    // the modal one on top: a window manager may not keep a dialog over its parent, and
    // without one nothing does.
    void RaiseWithDialogs();

    bool SkinLoaded = false;
    const std::vector<QWidget*>& Components() const { return FComponents; }

    // The controls the window bound, by exact class; nullptr when the skin has none.
    TuWebBrowser* WebBrowser = nullptr;
    TuTreeView* TreeView = nullptr;
    TuEdit* EditID = nullptr;
    TuEdit* EditPW = nullptr;
    TuResolutionCombobox* ResolutionCombobox = nullptr;
    TuPhoneBtn* PhoneBtn = nullptr;
    TCheckImageButton* LoginExchange = nullptr;
    TuProgressBar* FTuCurProgressBar = nullptr;
    TuProgressBar* FTuAllProgressBar = nullptr;
    TuInfLable* FTuInfLable = nullptr;

    // IuMainWindow
    void ShowStatus(uint32_t colour, const QString& message) override;
    void SetButtonsEnabled(bool enabled) override;
    void FillRememberedLogin(const QString& account, const QString& password) override;
    void FillResolutionLists(const QStringList& texts, int index) override;
    int ComponentCount() const override { return static_cast<int>(FComponents.size()); }
    void ToggleResolutionList() override;
    bool ShowGameSettingDialog() override;
    std::optional<bool> LoginExchangeChecked() const override;
    void ShowPhoneButton(bool visible) override;
    void SetPhoneButton(const QString& caption, bool enabled) override;
    QString PhoneButtonHint() const override;
    void ShowWebPage(const QString& html) override;
    QString WebBrowserStartAddress() const override;
    bool HasServerTree() const override { return TreeView != nullptr; }
    bool ServerTreeEnabled() const override;
    void FillServerTree(std::vector<TServerTreeNode> nodes, int defaultNode) override;
    std::optional<int> SelectedServerNode() const override;
    void FillServerComboboxes(const std::vector<TServerTreeNode>& nodes) override;
    void ShowGateReply(const TGateReply& reply) override;
    bool AwaitsGateReply(TGateDialog dialog) const override;
    QString AccountText() const override;
    QString PasswordText() const override;
    bool HasPhoneButton() const override { return PhoneBtn != nullptr; }
    void ShowMessageBox(const QString& text, const QString& caption, TBoxIcon icon) override;
    void ShowAccountDialog(TAccountDialog dialog) override;
    void ShowSmallAccountDialog(const std::vector<TSmallInfo>& entries) override;
    void ShowRealNameDialog() override;
    bool HasCurProgressBar() const override { return FTuCurProgressBar != nullptr; }
    bool HasAllProgressBar() const override { return FTuAllProgressBar != nullptr; }
    bool HasInfoLabel() const override { return FTuInfLable != nullptr; }
    void SetCurProgress(int64_t max, int64_t position) override;
    void SetAllProgress(int64_t max, int64_t position) override;
    bool StatusFits(const QString& text) const override;
    void SetServerTreeEnabled(bool enabled) override;
    void ShowStandingNotice(uint32_t colour, const QString& message) override;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void BindControls();
    void PlaceAtDesktopCentre();
    // Moves a dialog centred over this window, kept on the screen that holds this window.
    void PlaceOver(QWidget& dialog) const;
    // The lasting account dialog, made on first use.
    TAccountDialogBase* LastingDialog(TAccountDialog dialog);
    void EnableGateDialogOk(TGateDialog dialog);
    void CloseGateDialog(TGateDialog dialog);
    // The opaque pixels of the background pictures, where the window is cut to when windows
    // cannot show alpha.
    QRegion BackgroundShape() const;

    TuClientApp& FApp;
    TSplashForm* FSplash;
    TFrmSetting* FSettingDialog = nullptr;
    std::function<TFrmSetting*()> FMakeSettingDialog;
    TMessageBoxFn FMessageBox = ShowApplicationMessageBox;
    TFrmNewAccount* FNewAccount = nullptr;
    TFrmPhoneRegAccount* FPhoneRegAccount = nullptr;
    TFRMChangePWD* FChangePwd = nullptr;
    TfrmGetBackPwd* FGetBackPwd = nullptr;
    std::vector<QWidget*> FComponents;
    TuInfLable* FNoticeLabel = nullptr; // the information label a standing notice holds
    std::optional<QString> FStatusHint; // the status label's own hint while a notice replaces it
};

// Where a dialog's top-left goes to sit centred over the window.
QPoint CentredOver(const QRect& window, const QSize& dialog);
// Where window's top-left goes so that it lies wholly on screen; a window larger than the
// screen keeps its top-left corner (and so its title bar) on it.
QPoint KeptOnScreen(const QRect& screen, const QRect& window);

} // namespace tarn
