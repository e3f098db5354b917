/*
 * Maps the class names a skin may use onto widget types. Each name in the skin class table has a
 * kind, and MakeControl builds one widget per kind. CreateSkinControl looks the name up, builds
 * the widget and stamps the name on it, so code that dispatches on SkinClassOf can tell apart
 * names that have no kind of their own in MakeControl, such as "TuStartBtton".
 */
#include "ui/ControlRegistry.h"

#include "skin/SkinClasses.h"
#include "ui/controls/Comboboxes.h"
#include "ui/controls/Edits.h"
#include "ui/controls/Forms.h"
#include "ui/controls/Image.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/Labels.h"
#include "ui/controls/PhoneBtn.h"
#include "ui/controls/ProgressBars.h"
#include "ui/controls/TreeView.h"
#include "ui/controls/WebBrowser.h"

namespace tarn {
namespace {

using skin::TSkinControlKind;

// Every case makes a new widget owned by parent. A kind outside the switch gives nullptr.
QWidget* MakeControl(TSkinControlKind kind, QWidget* parent) {
    switch (kind) {
    case TSkinControlKind::ckImageButton:
        return new TuImageButton(parent);
    case TSkinControlKind::ckURLButton:
        return new TuURLButton(parent);
    case TSkinControlKind::ckCheckImageButton:
        return new TCheckImageButton(parent);
    case TSkinControlKind::ckWebBrowser:
        return new TuWebBrowser(parent);
    case TSkinControlKind::ckProgressBar:
        return new TuProgressBar(parent);
    case TSkinControlKind::ckLable:
        return new TuLable(parent);
    case TSkinControlKind::ckInfLable:
        return new TuInfLable(parent);
    case TSkinControlKind::ckImage:
        return new TuImage(parent);
    case TSkinControlKind::ckTreeView:
        return new TuTreeView(parent);
    case TSkinControlKind::ckServerCombobox:
        return new TuServerCombobox(parent);
    case TSkinControlKind::ckResolutionCombobox:
        return new TuResolutionCombobox(parent);
    case TSkinControlKind::ckForm:
        return new TuForm(parent);
    case TSkinControlKind::ckIDEdit:
        return new TuIDEdit(parent);
    case TSkinControlKind::ckPWEdit:
        return new TuPWEdit(parent);
    case TSkinControlKind::ckPhoneBtn:
        return new TuPhoneBtn(parent);
    }
    return nullptr;
}

} // namespace

const QStringList& RegisteredSkinClasses() {
    // Built once, on first use, in the order of the skin class table; later calls return the same
    // list.
    static const QStringList kNames = [] {
        QStringList names;
        for (const skin::TSkinClass& skinClass : skin::SkinClassTable())
            names << QString::fromUtf8(skinClass.Name.data(),
                                       static_cast<qsizetype>(skinClass.Name.size()));
        return names;
    }();
    return kNames;
}

QWidget* CreateSkinControl(const QString& className, QWidget* parent) {
    // The lookup goes through the skin class table by name, so anything not in that table gives
    // nullptr.
    const skin::TSkinClass* skinClass = skin::FindSkinClass(className.toStdString());
    if (!skinClass)
        return nullptr;
    QWidget* control = MakeControl(skinClass->Kind, parent);
    // The class name is set on the widget as the skin spelled it, and the later dispatch in the
    // main form compares against that name.
    SkinControlOf(control)->SetSkinClass(className);
    return control;
}

} // namespace tarn
