/*
 * TRecordingAccountRequests writes each call, with its arguments joined by commas, into Calls, and
 * returns Answer from its four bool requests. The void requests return nothing, so Answer does not
 * affect them. TRecordedBoxes hands out a message-box function that appends caption|text|icon to
 * Shown instead of opening a box. A test sets Answer before acting, then compares Calls or Shown
 * with the expected strings.
 */
#pragma once

#include "account/SmallInfo.h"
#include "app/AccountRequests.h"
#include "ui/dialogs/MessageBox.h"

#include <QStringList>

namespace tarn::test {

// Account requests that only note how they were called and answer what the test says.
class TRecordingAccountRequests : public IuAccountRequests {
public:
    bool PhoneCodeParam(int nType, const QString& phoneNumber) override {
        Calls << QStringLiteral("PhoneCodeParam(%1,%2)").arg(nType).arg(phoneNumber);
        return Answer;
    }
    bool ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                           const QString& sPasswd2, const QString& sCode) override {
        // Empty arguments still leave their commas; for example, four empty strings record
        // ChangePasswdParam(,,,).
        Calls << "ChangePasswdParam(" + QStringList{sAccount, sPasswd1, sPasswd2, sCode}.join(',') +
                     ")";
        return Answer;
    }
    bool RealNameParam(const QString& cardName, const QString& cardId) override {
        Calls << "RealNameParam(" + cardName + "," + cardId + ")";
        return Answer;
    }
    bool PhoneRegAccountParam(const QString& sId, const QString& sCode, const QString& sUserName,
                              const QString& sPasswd2, const QString& truename,
                              const QString& idCard) override {
        Calls << "PhoneRegAccountParam(" +
                     QStringList{sId, sCode, sUserName, sPasswd2, truename, idCard}.join(',') + ")";
        return Answer;
    }
    void SendGetBackPassWord(const QString& id, const QString& newPass, const QString& q1,
                             const QString& a1, const QString& q2, const QString& a2,
                             const QString& birthday) override {
        Calls << "SendGetBackPassWord(" +
                     QStringList{id, newPass, q1, a1, q2, a2, birthday}.join(',') + ")";
    }
    void SelectSmallAccount(const TSmallInfo& entry) override {
        // Only the entry's smallId is recorded.
        Calls << "SelectSmallAccount(" + QString::fromStdString(entry.smallId) + ")";
    }
    void StartGame() override { Calls << QStringLiteral("StartGame"); }

    // Answer defaults to true, so the bool requests succeed unless the test sets it to false.
    bool Answer = true;
    QStringList Calls;
};

// Message boxes noted as "caption|text|icon" instead of shown.
struct TRecordedBoxes {
    TMessageBoxFn Sink() {
        // The function captures this, so the TRecordedBoxes has to outlive every copy of the
        // function it returns.
        return [this](QWidget*, const QString& text, const QString& caption, TBoxIcon icon) {
            // The table is indexed by the icon's integer value, so its order has to follow
            // TBoxIcon's.
            static const char* const kIcons[] = {"none", "error", "information", "warning"};
            Shown << caption + "|" + text + "|" + kIcons[static_cast<int>(icon)];
        };
    }
    QStringList Shown;
};

} // namespace tarn::test
