/*
 * Implements the skinned image buttons. A click on TuImageButton runs the virtual SkinClick inside
 * a guard that disables some button classes until the call returns. The base SkinClick looks up
 * the button's registered class name in a table of application operations. paintEvent draws
 * whichever of four state pictures CurrentPicture chooses, and the enter and leave events keep the
 * hover flag that this choice reads. TuURLButton and TCheckImageButton replace the click action,
 * and the check button also replaces the picture choice.
 */
#include "ui/controls/ImageButton.h"

#include "app/Application.h"
#include "ui/SkinValues.h"

#include <QPainter>
#include <map>

namespace tarn {
namespace {

using TAction = void (*)(IuApplication&);

// The application operation behind each plain button class.
const std::map<QString, TAction>& ButtonActions() {
    // Built once on first use. It is keyed by the name SkinClass() returns, and a class missing
    // from it makes a click do nothing.
    static const std::map<QString, TAction> kActions = {
        {"TuStartBtton", [](IuApplication& a) { a.StartGame(); }},
        {"Tu360Btton", [](IuApplication& a) { a.Start360(); }},
        {"TuQQBtton", [](IuApplication& a) { a.LoginQueryQQandWXUrl(2); }},
        {"TuWeiXinBtton", [](IuApplication& a) { a.LoginQueryQQandWXUrl(1); }},
        {"TuCloseButton", [](IuApplication& a) { a.ExitLauncher(); }},
        {"TuConfigButton", [](IuApplication& a) { a.ShowGameSetting(); }},
        {"TuRegisterButton", [](IuApplication& a) { a.ShowNewAccount(); }},
        {"TuChangePassButton", [](IuApplication& a) { a.ShowChangePwd(); }},
        {"TuGetBackPassButton", [](IuApplication& a) { a.ShowGetBackPwd(); }},
        {"TuRepairButton", [](IuApplication& a) { a.StartRepair(); }},
        {"TuResolutionButton", [](IuApplication& a) { a.ToggleResolutionList(); }},
        {"TuPhoneRepairButton", [](IuApplication& a) { a.ShowPhoneRegAccount(); }},
    };
    return kActions;
}

// These disable themselves while their call runs, so a second click cannot start it twice.
bool DisablesDuringCall(const QString& skinClass) {
    // TuURLButton is listed although the action table has no entry for it. Its own SkinClick runs
    // under the same guard, because the clicked handler calls SkinClick virtually.
    return skinClass == "TuStartBtton" || skinClass == "TuURLButton" || skinClass == "Tu360Btton" ||
           skinClass == "TuQQBtton" || skinClass == "TuWeiXinBtton";
}

// Re-enables the button when the call ends, also when it throws.
class TDisabledDuringCall {
public:
    // When active is false the guard holds null and touches nothing, so every button takes the
    // same path through the click handler.
    TDisabledDuringCall(QWidget* button, bool active) : FButton(active ? button : nullptr) {
        if (FButton)
            FButton->setEnabled(false);
    }
    ~TDisabledDuringCall() {
        if (FButton)
            FButton->setEnabled(true);
    }
    // A copy would enable the button a second time from its own destructor.
    TDisabledDuringCall(const TDisabledDuringCall&) = delete;
    TDisabledDuringCall& operator=(const TDisabledDuringCall&) = delete;

private:
    QWidget* FButton;
};

} // namespace

TuImageButton::TuImageButton(QWidget* parent) : QAbstractButton(parent), TSkinControl(this) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab and pressed with Space; a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // The guard exists only for the lambda body, so the button is disabled just while SkinClick
    // runs. SkinClass() is read again on each click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        TDisabledDuringCall guard(this, DisablesDuringCall(SkinClass()));
        SkinClick();
    });
}

bool TuImageButton::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    const std::pair<const char*, TSkinPicture*> pictures[] = {
        {"Picture", &FPicture},
        {"PictureHot", &FPictureHot},
        {"PictureDown", &FPictureDown},
        {"PictureDisabled", &FPictureDisabled}};
    for (auto [base, picture] : pictures) {
        // A value the picture rejects returns false without a repaint. A change of a picture that
        // is not the one showing still repaints.
        if (IsPictureProperty(name, base)) {
            if (!picture->Assign(value))
                return false;
            update();
            return true;
        }
    }
    return TSkinControl::ApplySkinProperty(name, value);
}

void TuImageButton::SkinClick() {
    // Minimizing works without an application object. Without one, only the close button still
    // acts, closing its top-level window.
    if (SkinClass() == "TuMinimizeButton") {
        window()->showMinimized();
        return;
    }
    if (!Application) {
        if (SkinClass() == "TuCloseButton")
            window()->close();
        return;
    }
    // Both calls return the same static map, so comparing with its end() is valid.
    auto action = ButtonActions().find(SkinClass());
    if (action != ButtonActions().end())
        action->second(*Application);
}

const QPixmap& TuImageButton::CurrentPicture() const {
    // The checks run in the order disabled, pressed, hovered, and a missing state picture falls
    // through to the next. Example: an enabled, hovered button held down with no PictureDown shows
    // PictureHot.
    if (!isEnabled() && !FPictureDisabled.IsNull())
        return FPictureDisabled.Pixmap();
    if (isDown() && !FPictureDown.IsNull())
        return FPictureDown.Pixmap();
    if (FHovered && isEnabled() && !FPictureHot.IsNull())
        return FPictureHot.Pixmap();
    return FPicture.Pixmap();
}

void TuImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& picture = CurrentPicture();
    // The picture is stretched to the whole button rectangle.
    if (!picture.isNull())
        painter.drawPixmap(rect(), picture);
    // With the Tab-only focus policy, the mark appears after keyboard focus and not after a mouse
    // click.
    if (hasFocus())
        DrawFocusMark(painter, rect());
}

void TuImageButton::enterEvent(QEnterEvent* event) {
    // The flag is set before update() so the repaint already picks the hot picture; the base
    // handler still runs afterwards.
    FHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TuImageButton::leaveEvent(QEvent* event) {
    FHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool TuURLButton::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    // URL takes only text and URLKind only an identifier. An unknown identifier returns false and
    // leaves URLKind as it was. Other names go on to TuImageButton, so the state pictures still
    // apply.
    if (name == "URL" && value.AsText()) {
        URL = QString::fromStdString(*value.AsText());
        return true;
    }
    if (name == "URLKind" && value.Type == skin::TValueType::vaIdent) {
        static const std::map<std::string, TuURLKind> kKinds = {
            {"ukCustom", TuURLKind::ukCustom},
            {"ukHomePage", TuURLKind::ukHomePage},
            {"ukPayPage", TuURLKind::ukPayPage},
            {"ukContactPage", TuURLKind::ukContactPage}};
        auto kind = kKinds.find(value.Text);
        if (kind == kKinds.end())
            return false;
        URLKind = kind->second;
        return true;
    }
    return TuImageButton::ApplySkinProperty(name, value);
}

void TuURLButton::SkinClick() {
    // Only the URL is passed on; URLKind is not read here, and without an application object the
    // click does nothing.
    if (Application)
        Application->OpenURL(URL);
}

TCheckImageButton::TCheckImageButton(QWidget* parent) : TuImageButton(parent) {
    setGeometry(0, 0, 35, 150);
}

bool TCheckImageButton::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name == "Check" && value.AsBool()) {
        Check = *value.AsBool();
        update();
        return true;
    }
    // These pictures are refused rather than stored; the CurrentPicture override would never show
    // them.
    if (IsPictureProperty(name, "PictureHot") || IsPictureProperty(name, "PictureDown"))
        return false; // not published by this class
    return TuImageButton::ApplySkinProperty(name, value);
}

void TCheckImageButton::SkinClick() {
    // Check flips and repaints even without an application object, and it flips before
    // SetLoginPasswd is called.
    Check = !Check;
    update();
    if (Application)
        Application->SetLoginPasswd();
}

const QPixmap& TCheckImageButton::CurrentPicture() const {
    // Enabled state, press and hover play no part; with no PictureDisabled, both states show
    // Picture.
    return Check || FPictureDisabled.IsNull() ? FPicture.Pixmap() : FPictureDisabled.Pixmap();
}

} // namespace tarn
