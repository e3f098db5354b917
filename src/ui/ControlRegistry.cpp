#include "ui/ControlRegistry.h"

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

#include <functional>
#include <vector>

namespace tarn {
namespace {

using TFactory = std::function<QWidget*(QWidget*)>;

template <typename T> TFactory Make() {
    return [](QWidget* parent) -> QWidget* { return new T(parent); };
}

const std::vector<std::pair<QString, TFactory>>& Registry() {
    static const std::vector<std::pair<QString, TFactory>> kRegistry = {
        {"TuImageButton", Make<TuImageButton>()},
        {"TuURLButton", Make<TuURLButton>()},
        {"TuStartBtton", Make<TuImageButton>()},
        {"TuMinimizeButton", Make<TuImageButton>()},
        {"TuCloseButton", Make<TuImageButton>()},
        {"TuConfigButton", Make<TuImageButton>()},
        {"TuRegisterButton", Make<TuImageButton>()},
        {"TuChangePassButton", Make<TuImageButton>()},
        {"TuGetBackPassButton", Make<TuImageButton>()},
        {"TuWebBrowser", Make<TuWebBrowser>()},
        {"TuCurProgressBar", Make<TuProgressBar>()},
        {"TuAllProgressBar", Make<TuProgressBar>()},
        {"TuLable", Make<TuLable>()},
        {"TuInfLable", Make<TuInfLable>()},
        {"TuImage", Make<TuImage>()},
        {"TuTreeView", Make<TuTreeView>()},
        {"TuServerCombobox", Make<TuServerCombobox>()},
        {"TuResolutionCombobox", Make<TuResolutionCombobox>()},
        {"TuResolutionButton", Make<TuImageButton>()},
        {"TuRepairButton", Make<TuImageButton>()},
        {"TuForm", Make<TuForm>()},
        {"TuIDEdit", Make<TuIDEdit>()},
        {"TuPWEdit", Make<TuPWEdit>()},
        {"TuPhoneBtn", Make<TuPhoneBtn>()},
        {"TuPhoneRepairButton", Make<TuImageButton>()},
        {"TLoginExchange", Make<TCheckImageButton>()},
        {"TuQQBtton", Make<TuImageButton>()},
        {"TuWeiXinBtton", Make<TuImageButton>()},
        {"Tu360Btton", Make<TuImageButton>()},
    };
    return kRegistry;
}

} // namespace

const QStringList& RegisteredSkinClasses() {
    static const QStringList kNames = [] {
        QStringList names;
        for (const auto& [name, factory] : Registry())
            names << name;
        return names;
    }();
    return kNames;
}

QWidget* CreateSkinControl(const QString& className, QWidget* parent) {
    for (const auto& [name, factory] : Registry()) {
        if (name == className) {
            QWidget* control = factory(parent);
            SkinControlOf(control)->SetSkinClass(name);
            return control;
        }
    }
    return nullptr;
}

} // namespace tarn
