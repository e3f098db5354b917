#include "ui/controls/WebBrowser.h"

namespace tarn {

TuWebBrowser::TuWebBrowser(QWidget* parent) : QTextBrowser(parent), TSkinControl(this) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // Pages never pull in further resources: images or styles would be fetched from wherever
    // the page says, bypassing the application object.
    document()->setMetaInformation(QTextDocument::DocumentUrl, QString());
}

bool TuWebBrowser::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name == "OpenUrl" && value.AsText()) {
        OpenUrl = QString::fromStdString(*value.AsText());
        return true;
    }
    return TSkinControl::ApplySkinProperty(name, value);
}

void TuWebBrowser::ShowPage(const QString& html) {
    setHtml(html);
}

} // namespace tarn
