#pragma once

#include "ui/SkinControl.h"

#include <QPushButton>
#include <functional>

namespace tarn {

// The phone-code request button: a captioned button that does not size itself.
class TuPhoneBtn : public QPushButton, public TSkinControl {
public:
    explicit TuPhoneBtn(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    std::function<void()> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace tarn
