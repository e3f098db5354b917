/*
 * Builds the launcher's main window from the skin stored in the executable and serves the launcher
 * app as its view. The constructor sets a default window. FormCreate probes the display, decodes
 * and applies the skin, lines the splash layer up behind the window and hands the window to the
 * app. BindControls then dispatches on each skin control's class name: it picks out the status
 * label, progress bars, server tree and lists, inputs and buttons into fields, and connects their
 * events to the app. The other methods are the app's way to change those controls. Each of them
 * checks for a missing control, because a skin may leave any control out.
 */
#include "ui/MainForm.h"

#include "app/ClientApp.h"
#include "app/LaunchFlow.h"
#include "config/AppendedData.h"
#include "config/SkinData.h"
#include "log/LogText.h"
#include "serverlist/GateReply.h"
#include "skin/SkinClasses.h"
#include "ui/DisplayDepth.h"
#include "ui/SkinLoader.h"
#include "ui/SkinValues.h"
#include "ui/SplashForm.h"
#include "ui/controls/Comboboxes.h"
#include "ui/controls/Edits.h"
#include "ui/controls/Image.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/Labels.h"
#include "ui/controls/PhoneBtn.h"
#include "ui/controls/ProgressBars.h"
#include "ui/controls/TreeView.h"
#include "ui/controls/WebBrowser.h"
#include "ui/dialogs/FrmChangePwd.h"
#include "ui/dialogs/FrmGetBackPwd.h"
#include "ui/dialogs/FrmNewAccount.h"
#include "ui/dialogs/FrmPhoneRegAccount.h"
#include "ui/dialogs/FrmRealName.h"
#include "ui/dialogs/FrmSelPath.h"
#include "ui/dialogs/FrmSetting.h"
#include "ui/dialogs/FrmSmallAccount.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace tarn {
namespace {

// The help-text rules of the inputs: entering one hides its help text; leaving one empty shows
// the default help text again. What the player typed is never cleared with the help text.
class THelpTextRules : public QObject {
public:
    // Parented to the edit, so it is deleted with it.
    explicit THelpTextRules(TuEdit* edit) : QObject(edit), FEdit(edit) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Read before acting, so focus out shows the default help text only when nothing was
        // typed.
        const bool empty = FEdit->text().isEmpty();
        if (event->type() == QEvent::FocusIn && !FEdit->HelpText().isEmpty())
            FEdit->SetHelpText(QString());
        else if (event->type() == QEvent::FocusOut && empty)
            FEdit->SetHelpText(FEdit->HelpTextDef());
        // Returning false lets the edit handle every event as usual.
        return false;
    }

private:
    TuEdit* FEdit;
};

// Enter in the account or password input presses the start button, as the player expects of
// a login form.
class TEnterPressesStart : public QObject {
public:
    TEnterPressesStart(TuEdit* edit, QAbstractButton* start) : QObject(edit), FStart(start) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Enter is swallowed even when the start button is disabled or hidden, so the edit never
        // sees it.
        if (FStart->isEnabled() && FStart->isVisible())
            FStart->click();
        return true;
    }

private:
    QAbstractButton* FStart;
};

int ServerIndexOf(const QModelIndex& node) {
    const QVariant index = node.data(TuTreeView::kServerIndexRole);
    // -1 for a node that carries no server index.
    return index.isValid() ? index.toInt() : -1;
}

bool IsOneOf(const QString& skinClass, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (skinClass == name)
            return true;
    return false;
}

} // namespace

QPoint CentredOver(const QRect& window, const QSize& dialog) {
    // Example: window at (100, 100) sized 867x461 and dialog 400x300 give (333, 180), with integer
    // division.
    return {window.left() + (window.width() - dialog.width()) / 2,
            window.top() + (window.height() - dialog.height()) / 2};
}

QPoint KeptOnScreen(const QRect& screen, const QRect& window) {
    const auto along = [](int at, int length, int screenStart, int screenLength) {
        // Clamps each axis so the window ends inside the screen. Example: left 1800 and width 400
        // on a 1920-wide screen give 1520. A window wider than the screen keeps its left edge at
        // the screen's start, because max is applied last.
        return std::max(screenStart, std::min(at, screenStart + screenLength - length));
    };
    return {along(window.left(), window.width(), screen.left(), screen.width()),
            along(window.top(), window.height(), screen.top(), screen.height())};
}

TMainForm::TMainForm(TuClientApp& app, TSplashForm* splash, QWidget* parent)
    : TuForm(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), FApp(app), FSplash(splash) {
    setObjectName(QStringLiteral("MainForm"));
    setFont(DefaultSkinFont());
    resize(867, 461);
    // The value before any skin is applied; LoadFromComponentStream reads it before applying the
    // skin.
    FTransparentColor = true; // the empty window is see-through until the skin says otherwise
}

void TMainForm::FormCreate(const std::string& exePath) {
    // The probes run before the skin is read, because BindControls and LoadFromComponentStream
    // decide on these flags.
    SetDisplayIs32Bit(ProbeDisplayIs32Bit());
    SetTranslucencyAvailable(ProbeTranslucency());
    if (!TranslucencyAvailable())
        LogText("no compositing manager: the skin is drawn opaque, shaped by its background");
    // Centred once at the default size, then again after the skin, which may have resized the
    // window.
    PlaceAtDesktopCentre();
    // Any fault leaves the window as far as it was filled, without a message.
    if (auto stored = ReadSkinBytes(exePath); stored && !stored->empty()) {
        if (auto stream = DecodeSkinData(*stored))
            LoadFromComponentStream(*stream);
        else
            LogText("skin: cannot decipher or inflate");
    }
    PlaceAtDesktopCentre();
    if (FSplash) {
        FSplash->setGeometry(geometry());
        FSplash->AlginMainForm();
        FSplash->UpdateForm();
    }
    // Only from here does moveEvent drag the splash layer along, after it has been given the
    // window's final geometry.
    SkinLoaded = true;
    // The app gets the window before Open, so Open can already work through it.
    FApp.SetMainForm(this);
    FApp.Open();
}

void TMainForm::LoadFromComponentStream(std::string_view stream) {
    skin::TReadResult read = skin::ReadComponentStream(stream);
    // An incomplete read is logged but still applied, so whatever was read before the fault still
    // appears.
    if (!read.Complete)
        LogFormat("skin: %s", read.Error.c_str());
    const bool seeThrough = FTransparentColor;
    TSkinApplyResult applied =
        ApplySkin(read.Root, *this,
                  QString::fromUtf8(skin::kMainFormClass.data(),
                                    static_cast<qsizetype>(skin::kMainFormClass.size())));
    // Appended, not replaced: every later lookup and dispatch walks FComponents.
    FComponents.insert(FComponents.end(), applied.Components.begin(), applied.Components.end());
    setAttribute(Qt::WA_TranslucentBackground,
                 TranslucencyAvailable() && (seeThrough || BackgroundSeeThrough()));
    // Binding comes before the mask, because BindControls is what tags the background images that
    // BackgroundShape collects.
    BindControls();
    if (!TranslucencyAvailable())
        setMask(BackgroundShape());
}

QRegion TMainForm::BackgroundShape() const {
    QRegion shape;
    for (QWidget* component : FComponents) {
        auto* image = dynamic_cast<TuImage*>(component);
        // Only images BindControls tagged as splash images, and that have a picture, shape the
        // window.
        if (!image || SkinTag(image) != kSplashImageTag || !image->HasPicture())
            continue;
        const QImage alpha = image->Picture().toImage().createAlphaMask(Qt::ThresholdAlphaDither);
        // The alpha mask is moved to the image's position and clipped to its bounds; pixels below
        // the alpha threshold fall outside the shape.
        shape += QRegion(QBitmap::fromImage(alpha)).translated(image->pos()) & image->geometry();
    }
    return shape;
}

void TMainForm::BindControls() {
    QAbstractButton* startButton = nullptr;
    for (QWidget* component : FComponents) {
        if (auto* button = dynamic_cast<TuImageButton*>(component))
            button->Application = &FApp;
        const QString skinClass = SkinClassOf(component);
        if (skinClass == "TuWebBrowser") {
            // Its page is loaded when the server list is shown.
            WebBrowser = static_cast<TuWebBrowser*>(component);
        } else if (skinClass == "TuURLButton") {
            auto* button = static_cast<TuURLButton*>(component);
            const std::string url = button->URL.toStdString();
            switch (button->URLKind) {
            case TuURLButton::TuURLKind::ukHomePage:
                FApp.sHomePage = button->URL;
                LogFormat("sHomePage (%s)", url.c_str());
                break;
            case TuURLButton::TuURLKind::ukPayPage:
                FApp.sPayPage = button->URL;
                LogFormat("sPayPage (%s)", url.c_str());
                break;
            case TuURLButton::TuURLKind::ukContactPage:
                FApp.sContactPage = button->URL;
                LogFormat("sContactPage (%s)", url.c_str());
                break;
            case TuURLButton::TuURLKind::ukCustom:
                break;
            }
        } else if (IsOneOf(skinClass, {"TuStartBtton", "TuRegisterButton", "TuGetBackPassButton",
                                       "TuChangePassButton", "TuQQBtton", "TuWeiXinBtton"})) {
            // These stay disabled until SetButtonsEnabled turns on the ones in its own list.
            component->setEnabled(false);
            // Only the first start button becomes Enter's target.
            if (skinClass == "TuStartBtton" && !startButton)
                startButton = static_cast<QAbstractButton*>(component);
        } else if (skinClass == "TuCurProgressBar" || skinClass == "TuAllProgressBar") {
            auto* bar = static_cast<TuProgressBar*>(component);
            (skinClass == "TuCurProgressBar" ? FTuCurProgressBar : FTuAllProgressBar) = bar;
            // A range of 0 to 0 makes a QProgressBar show a busy indicator until SetBar gives it a
            // real range.
            bar->setRange(0, 0);
            bar->setValue(0);
        } else if (skinClass == "TuInfLable") {
            FTuInfLable = static_cast<TuInfLable*>(component);
            FTuInfLable->clear();
        } else if (skinClass == "TuTreeView") {
            TreeView = static_cast<TuTreeView*>(component);
            TreeView->Fill({}, -1);
            // The server choice cannot change while the app is checking versions.
            TreeView->AllowChange = [this] { return !FApp.AtCheckVer(); };
            TreeView->OnNodeMouseDown = [this](const QModelIndex& node) {
                FApp.ServerSelection().TreeMouseDown(node.isValid(), ServerIndexOf(node));
            };
        } else if (skinClass == "TuServerCombobox") {
            auto* list = static_cast<TuServerCombobox*>(component);
            list->clear();
            connect(list, &QComboBox::activated, this, [this, list](int index) {
                const QVariant server = list->itemData(index);
                FApp.ServerSelection().ServerComboboxChange(server.isValid() ? server.toInt() : -1);
            });
        } else if (skinClass == "TuResolutionCombobox") {
            ResolutionCombobox = static_cast<TuResolutionCombobox*>(component);
            ResolutionCombobox->clear();
            connect(ResolutionCombobox, &QComboBox::activated, this, [this](int index) {
                FApp.ResolutionComboboxChange(index, ResolutionCombobox->itemText(index));
            });
        } else if (skinClass == "TuIDEdit") {
            LogText("绑定账号输入框事件");
            EditID = static_cast<TuEdit*>(component);
            new THelpTextRules(EditID);
        } else if (skinClass == "TuPWEdit") {
            LogText("绑定密码输入框事件");
            EditPW = static_cast<TuEdit*>(component);
            new THelpTextRules(EditPW);
        } else if (skinClass == "TuImage") {
            // Where windows show alpha, the splash layer draws the background behind this
            // window; elsewhere it stays here, drawn opaque, and gives the window its shape.
            auto* image = static_cast<TuImage*>(component);
            // Only a visible image on a true-colour display, in a window with TransparentColor, is
            // tagged. It is hidden only where translucency works; otherwise it stays, drawn
            // opaque, and BackgroundShape gives the window its outline from it.
            if (DisplayIs32Bit() && TransparentColor() && !image->isHidden()) {
                if (TranslucencyAvailable())
                    image->hide();
                SetSkinTag(image, kSplashImageTag);
            }
        }
        // A separate chain, so these two classes are checked after the first chain has run.
        if (skinClass == "TuPhoneBtn") {
            PhoneBtn = static_cast<TuPhoneBtn*>(component);
            PhoneBtn->setToolTip(PhoneBtn->text());
            PhoneBtn->OnMouseDown = [this] { FApp.PhoneLbMouseDown(); };
        } else if (skinClass == "TLoginExchange") {
            LoginExchange = static_cast<TCheckImageButton*>(component);
            // The app is given the window before SetLoginPasswd.
            FApp.SetMainForm(this);
            FApp.SetLoginPasswd();
        }
    }
    // Filters are added after the loop, because the start button may come after the inputs in
    // component order.
    if (startButton)
        for (TuEdit* edit : {EditID, EditPW})
            if (edit)
                new TEnterPressesStart(edit, startButton);
}

void TMainForm::PlaceAtDesktopCentre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available geometry leaves out panels and docks. With no primary screen the window
        // stays where it is.
        const QRect desktop = screen->availableGeometry();
        move(KeptOnScreen(desktop, {CentredOver(desktop, size()), size()}));
    }
}

void TMainForm::PlaceOver(QWidget& dialog) const {
    const QPoint centred = CentredOver(geometry(), dialog.size());
    const QScreen* holder = screen();
    // Kept on the screen that holds the main window; with no screen the dialog is simply centred.
    dialog.move(holder ? KeptOnScreen(holder->availableGeometry(), {centred, dialog.size()})
                       : centred);
}

void TMainForm::RaiseWithDialogs() {
    raise();
    // Parents come before their children here, so every box ends above the dialog it belongs to.
    for (QWidget* window : findChildren<QWidget*>()) {
        if (window->isWindow() && window->isVisible())
            window->raise();
    }
    // The active modal dialog is raised last, so it ends on top of everything raised above.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        modal->raise();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    TuForm::moveEvent(event);
    // The splash layer lies exactly behind this window.
    if (FSplash && SkinLoaded && FSplash->geometry() != geometry()) {
        FSplash->setGeometry(geometry());
        FSplash->UpdateForm();
    }
}

void TMainForm::ShowStatus(uint32_t colour, const QString& message) {
    for (QWidget* component : FComponents) {
        // Every information label shows the status except the one holding a standing notice.
        if (auto* label = dynamic_cast<TuInfLable*>(component); label && label != FNoticeLabel) {
            label->SetTextColour(colour);
            label->setText(message);
        }
    }
}

void TMainForm::SetButtonsEnabled(bool enabled) {
    // The QQ and WeiXin buttons disabled in BindControls are not in this list, so they keep their
    // state.
    for (QWidget* component : FComponents)
        if (IsOneOf(SkinClassOf(component), {"TuStartBtton", "TuGetBackPassButton",
                                             "TuRegisterButton", "TuChangePassButton"}))
            component->setEnabled(enabled);
}

void TMainForm::FillRememberedLogin(const QString& account, const QString& password) {
    if (!EditID)
        return;
    // Clears the help text first, so it does not show over the remembered account.
    EditID->SetHelpText(QString());
    EditID->setText(account);
    if (EditPW)
        EditPW->setText(password);
}

void TMainForm::FillResolutionLists(const QStringList& texts, int index) {
    // Fills every resolution list; ResolutionCombobox keeps only the last one bound.
    for (QWidget* component : FComponents) {
        if (SkinClassOf(component) != "TuResolutionCombobox")
            continue;
        auto* list = static_cast<TuResolutionCombobox*>(component);
        list->clear();
        list->addItems(texts);
        list->setCurrentIndex(index);
    }
}

void TMainForm::ToggleResolutionList() {
    if (!ResolutionCombobox)
        return;
    // A visible view means the popup is open, so the same call closes it.
    if (ResolutionCombobox->view()->isVisible())
        ResolutionCombobox->hidePopup();
    else
        ResolutionCombobox->showPopup();
}

void TMainForm::SetSettingDialog(TFrmSetting* dialog) {
    FSettingDialog = dialog;
    if (!dialog)
        return;
    connect(dialog, &TFrmSetting::GameFolderRequested, this, [this, dialog] {
        const TLauncherState& state = FApp.State();
        // The folder dialog is a child of the settings dialog, and exec blocks until it closes.
        // Only an accepted choice reaches the launch flow.
        TFrmSelPath choice(state.HomePath, state.Record.nGMChannel, state.ClientFolder, dialog);
        if (choice.exec() == QDialog::Accepted)
            FApp.LaunchFlow().ChooseClientFolder(choice.ChosenFolder());
    });
}

void TMainForm::SetSettingDialogMaker(std::function<TFrmSetting*()> make) {
    FMakeSettingDialog = std::move(make);
}

bool TMainForm::ShowGameSettingDialog() {
    // The dialog is made on first use and kept. The answer is false when there is no dialog and no
    // maker.
    if (!FSettingDialog && FMakeSettingDialog)
        SetSettingDialog(FMakeSettingDialog());
    if (!FSettingDialog)
        return false;
    PlaceOver(*FSettingDialog);
    // The settings are loaded again on each opening, so the dialog shows the current display
    // state.
    FSettingDialog->LoadConfig(FApp.State().Display);
    return FSettingDialog->exec() == QDialog::Accepted;
}

std::optional<bool> TMainForm::LoginExchangeChecked() const {
    // nullopt when the skin has no such control.
    return LoginExchange ? std::optional(LoginExchange->Check) : std::nullopt;
}

void TMainForm::ShowPhoneButton(bool visible) {
    if (PhoneBtn)
        PhoneBtn->setVisible(visible);
}

void TMainForm::SetPhoneButton(const QString& caption, bool enabled) {
    if (!PhoneBtn)
        return;
    PhoneBtn->setText(caption);
    PhoneBtn->setEnabled(enabled);
}

QString TMainForm::PhoneButtonHint() const {
    return PhoneBtn ? PhoneBtn->toolTip() : QString();
}

void TMainForm::ShowWebPage(const QString& html) {
    if (WebBrowser)
        WebBrowser->ShowPage(html);
}

QString TMainForm::WebBrowserStartAddress() const {
    return WebBrowser ? WebBrowser->OpenUrl : QString();
}

namespace {

// A bar holds int ranges; byte counts of large files are scaled down to fit.
void SetBar(TuProgressBar* bar, int64_t max, int64_t position) {
    if (!bar)
        return;
    int shift = 0;
    // Shifts until max fits in an int. Example: max 5,000,000,000 needs a shift of 2, giving a
    // range of 1,250,000,000, and position 1,000,000,000 shows as 250,000,000.
    while ((max >> shift) > std::numeric_limits<int>::max())
        ++shift;
    bar->setRange(0, static_cast<int>(max >> shift));
    // The position is clamped to 0..max before scaling, so it never lies outside the range.
    bar->setValue(static_cast<int>(std::clamp<int64_t>(position, 0, max) >> shift));
}

} // namespace

void TMainForm::SetCurProgress(int64_t max, int64_t position) {
    SetBar(FTuCurProgressBar, max, position);
}

void TMainForm::SetAllProgress(int64_t max, int64_t position) {
    SetBar(FTuAllProgressBar, max, position);
}

bool TMainForm::StatusFits(const QString& text) const {
    // With no status label, any text counts as fitting.
    return !FTuInfLable ||
           FTuInfLable->fontMetrics().horizontalAdvance(text) <= FTuInfLable->width();
}

void TMainForm::SetServerTreeEnabled(bool enabled) {
    if (TreeView)
        TreeView->setEnabled(enabled);
}

void TMainForm::ShowStandingNotice(uint32_t colour, const QString& message) {
    // Each call first undoes the previous notice. The notice label goes back to receiving
    // ShowStatus, and a tooltip saved from the status label is restored.
    FNoticeLabel = nullptr;
    if (FStatusHint && FTuInfLable)
        FTuInfLable->setToolTip(*FStatusHint);
    FStatusHint.reset();
    // An empty message just clears the notice.
    if (message.isEmpty() || !FTuInfLable)
        return;
    // The first information label other than the status label carries the notice.
    for (QWidget* component : FComponents)
        if (auto* label = dynamic_cast<TuInfLable*>(component); label && label != FTuInfLable) {
            FNoticeLabel = label;
            break;
        }
    if (FNoticeLabel) {
        FNoticeLabel->SetTextColour(colour);
        FNoticeLabel->setText(message);
        return;
    }
    // Without a second label the notice becomes the status label's tooltip; the old tooltip is
    // saved for the next call to restore.
    FStatusHint = FTuInfLable->toolTip();
    FTuInfLable->setToolTip(message);
}

bool TMainForm::ServerTreeEnabled() const {
    return TreeView && TreeView->isEnabled();
}

void TMainForm::FillServerTree(std::vector<TServerTreeNode> nodes, int defaultNode) {
    if (TreeView)
        TreeView->Fill(std::move(nodes), defaultNode);
}

std::optional<int> TMainForm::SelectedServerNode() const {
    const QModelIndex node = TreeView ? TreeView->currentIndex() : QModelIndex();
    // An empty optional means nothing is selected. A selected node without a server index gives
    // -1.
    return node.isValid() ? std::optional(ServerIndexOf(node)) : std::nullopt;
}

void TMainForm::FillServerComboboxes(const std::vector<TServerTreeNode>& nodes) {
    for (QWidget* component : FComponents) {
        if (SkinClassOf(component) != "TuServerCombobox")
            continue;
        auto* list = static_cast<TuServerCombobox*>(component);
        list->clear();
        for (const TServerTreeNode& node : nodes)
            if (!node.IsGroup)
                list->addItem(QString::fromStdString(node.Text), node.ServerIndex);
    }
}

void TMainForm::ShowGateReply(const TGateReply& reply) {
    // The reply's steps run in a fixed order around the message box: enable OK, close, box, close,
    // enable OK.
    EnableGateDialogOk(reply.EnableOkBefore);
    CloseGateDialog(reply.CloseBefore);
    // Each carriage return in the reply text becomes a line feed.
    FMessageBox(this, QString::fromStdString(reply.Text).replace('\r', '\n'),
                QString::fromUtf8(kGateReplyCaption),
                reply.ErrorIcon ? TBoxIcon::biError : TBoxIcon::biNone);
    CloseGateDialog(reply.CloseAfter);
    EnableGateDialogOk(reply.EnableOkAfter);
}

bool TMainForm::AwaitsGateReply(TGateDialog dialog) const {
    switch (dialog) {
    case TGateDialog::None:
        return false;
    case TGateDialog::NewAccount:
        // False when the dialog has never been created.
        return FNewAccount && FNewAccount->AwaitsAnswer();
    case TGateDialog::ChangePassword:
        return FChangePwd && FChangePwd->AwaitsAnswer();
    case TGateDialog::GetBackPassword:
        return FGetBackPwd && FGetBackPwd->AwaitsAnswer();
    }
    return false;
}

void TMainForm::EnableGateDialogOk(TGateDialog dialog) {
    switch (dialog) {
    case TGateDialog::None:
        break;
    case TGateDialog::NewAccount:
        if (FNewAccount)
            FNewAccount->EnableOkButton();
        break;
    case TGateDialog::ChangePassword:
        if (FChangePwd)
            FChangePwd->EnableOkButton();
        break;
    case TGateDialog::GetBackPassword:
        if (FGetBackPwd)
            FGetBackPwd->EnableOkButton();
        break;
    }
}

void TMainForm::CloseGateDialog(TGateDialog dialog) {
    QDialog* target = nullptr;
    switch (dialog) {
    case TGateDialog::None:
        break;
    case TGateDialog::NewAccount:
        target = FNewAccount;
        break;
    case TGateDialog::ChangePassword:
        target = FChangePwd;
        break;
    case TGateDialog::GetBackPassword:
        target = FGetBackPwd;
        break;
    }
    if (target)
        target->close();
}

QString TMainForm::AccountText() const {
    return EditID ? EditID->text() : QString();
}

QString TMainForm::PasswordText() const {
    return EditPW ? EditPW->text() : QString();
}

void TMainForm::ShowMessageBox(const QString& text, const QString& caption, TBoxIcon icon) {
    FMessageBox(this, text, caption, icon);
}

void TMainForm::SetMessageBox(TMessageBoxFn messageBox) {
    FMessageBox = std::move(messageBox);
    // Account dialogs that already exist are updated here; later ones get the function through
    // LastingDialog.
    for (TAccountDialogBase* dialog : findChildren<TAccountDialogBase*>())
        dialog->MessageBox = FMessageBox;
}

TAccountDialogBase* TMainForm::LastingDialog(TAccountDialog dialog) {
    // Every dialog made here starts with the current message box function.
    const auto adopt = [this](auto* made) {
        made->MessageBox = FMessageBox;
        return made;
    };
    IuAccountRequests& requests = FApp.AccountRequests();
    switch (dialog) {
    // Each dialog is made once, parented to this window, and kept for later calls.
    case TAccountDialog::adNewAccount:
        if (!FNewAccount)
            FNewAccount = adopt(new TFrmNewAccount(this));
        return FNewAccount;
    case TAccountDialog::adPhoneRegAccount:
        if (!FPhoneRegAccount)
            FPhoneRegAccount = adopt(new TFrmPhoneRegAccount(requests, this));
        return FPhoneRegAccount;
    case TAccountDialog::adChangePwd:
        if (!FChangePwd) {
            FChangePwd = adopt(new TFRMChangePWD(requests, this));
            // The change-password and get-back-password dialogs block the whole application while
            // shown.
            FChangePwd->setWindowModality(Qt::ApplicationModal);
        }
        return FChangePwd;
    case TAccountDialog::adGetBackPwd:
        if (!FGetBackPwd) {
            FGetBackPwd = adopt(new TfrmGetBackPwd(requests, this));
            FGetBackPwd->setWindowModality(Qt::ApplicationModal);
        }
        return FGetBackPwd;
    }
    return nullptr;
}

void TMainForm::ShowAccountDialog(TAccountDialog which) {
    TAccountDialogBase* dialog = LastingDialog(which);
    if (which == TAccountDialog::adNewAccount)
        FNewAccount->Initializa();
    PlaceOver(*dialog);
    // show does not block; replies reach the dialog later through ShowGateReply.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TMainForm::ShowSmallAccountDialog(const std::vector<TSmallInfo>& entries) {
    // A new dialog for each call; exec blocks and the dialog is destroyed on return.
    TFrmSmallAccount dialog(FApp.AccountRequests(), this);
    PlaceOver(dialog);
    dialog.SelectSmaillAccount(entries);
    dialog.exec();
}

void TMainForm::ShowRealNameDialog() {
    TFrmRealName dialog(FApp.AccountRequests(), this);
    dialog.MessageBox = FMessageBox;
    PlaceOver(dialog);
    dialog.exec();
}

} // namespace tarn
