#pragma once

#include <QString>

namespace tarn {

struct TSmallInfo;

// The account operations the account dialogs call. The application's account flow answers
// them; each reports its own failures to the player and returns false.
class IuAccountRequests {
public:
    virtual ~IuAccountRequests() = default;

    virtual bool PhoneCodeParam(int nType, const QString& phoneNumber) = 0;
    virtual bool ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                                   const QString& sPasswd2, const QString& sCode) = 0;
    virtual bool RealNameParam(const QString& cardName, const QString& cardId) = 0;
    virtual bool PhoneRegAccountParam(const QString& sId, const QString& sCode,
                                      const QString& sUserName, const QString& sPasswd2,
                                      const QString& truename, const QString& idCard) = 0;
    virtual void SendGetBackPassWord(const QString& id, const QString& newPass, const QString& q1,
                                     const QString& a1, const QString& q2, const QString& a2,
                                     const QString& birthday) = 0;
    // The sub-account dialog's highlighted entry becomes the session's sub-account.
    virtual void SelectSmallAccount(const TSmallInfo& entry) = 0;
    // Starts the game as the chosen sub-account (the sub-account dialog's confirmation).
    virtual void StartGame() = 0;
};

} // namespace tarn
