#pragma once

#include "ui/SkinControl.h"

#include <QTextBrowser>

namespace tarn {

// The skin's notice area: shows the page at OpenUrl. It fetches nothing itself; the
// application object loads the page and hands the HTML in. Links open no new window.
class TuWebBrowser : public QTextBrowser, public TSkinControl {
public:
    explicit TuWebBrowser(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    QString OpenUrl;
    void ShowPage(const QString& html);
};

} // namespace tarn
