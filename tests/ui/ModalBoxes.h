#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace tarn::test {

// Answers every modal message box that opens while it lives, so a test is never stuck in one,
// and keeps what each box said as "caption|text", in order.
class TModalBoxAnswerer {
public:
    explicit TModalBoxAnswerer(int intervalMs = 10) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Shown.push_back(box->windowTitle() + "|" + box->text());
                box->done(QMessageBox::Ok);
            }
        });
        FTimer.start(intervalMs);
    }

    // The last box's words; empty while none has shown.
    QString Last() const { return Shown.isEmpty() ? QString() : Shown.back(); }

    QStringList Shown;

private:
    QTimer FTimer;
};

} // namespace tarn::test
