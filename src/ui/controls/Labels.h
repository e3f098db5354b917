#pragma once

#include "ui/SkinControl.h"

#include <QLabel>

namespace tarn {

// A caption on the skin. TuLable is transparent; TuInfLable, the status line, sits on black.
// Neither sizes itself; pressing on either moves the window.
class TuLable : public QLabel, public TSkinControl {
public:
    explicit TuLable(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;
};

class TuInfLable : public TuLable {
public:
    explicit TuInfLable(QWidget* parent = nullptr);
    // The status line's colour (a TColor) for the text.
    void SetTextColour(uint32_t tcolor);
};

} // namespace tarn
