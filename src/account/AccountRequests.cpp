/*
 * Builds each account request from two entry lists: the signed fields, and an extension list that
 * Finish packs into one Base64 "ext" entry. Each extension ends with the common block, except in
 * RealNameRequest, which sorts its list after adding that block. SignParameters later sorts the
 * whole signed list, so the order in which signed entries are pushed here barely matters. The
 * extension's order, though, becomes the member order of its JSON.
 */
#include "account/AccountRequests.h"

#include "account/AccountService.h"
#include "account/RequestSigning.h"

#include <algorithm>

namespace tarn {
namespace {

TAccountRequest Finish(std::string path, TEntryList signedList, const TEntryList& extension,
                       std::string_view key) {
    // ext is added before signing, so it is sorted among the other entries and covered by the
    // sign.
    signedList.push_back("ext=" + EncodeExtension(extension));
    SignParameters(signedList, key);
    return TAccountRequest{std::move(path), std::move(signedList)};
}

} // namespace

TAccountRequest LoginRequest(const TFieldSource& source, const std::string& account,
                             const std::string& password, std::string_view key) {
    TEntryList signedList;
    AddFields(signedList, source, {"platform", "cpgameid", "subject"});
    signedList.push_back("username=" + account);
    // password carries whatever text the caller passes. The extension's event entry tells the
    // service which mode applies, taken from session.password_mode.
    signedList.push_back("password=" + password);
    signedList.push_back("code_type=" + source.Session.code_type);
    AddFields(signedList, source, {"yx_extend"});

    TEntryList extension;
    AddFields(extension, source, {"game_id", "server_id", "agent_id", "place_id", "promote_id"});
    // Sent only when an earlier phone-code reply has left a token in the session.
    if (!source.Session.phone_token.empty())
        extension.push_back("token=" + source.Session.phone_token);
    AddCommonBlock(extension, source);
    extension.push_back(source.Session.password_mode ? "event=password" : "event=phone");
    return Finish(kLoginPath, std::move(signedList), extension, key);
}

TAccountRequest PhoneCodeRequest(const TFieldSource& source, int nType, const std::string& phone,
                                 std::string_view key) {
    TEntryList signedList;
    AddFields(signedList, source, {"platform", "cpgameid", "subject", "game_id", "yx_extend"});
    // nType is sent twice, as both type and code_type.
    TEntryList extension = {"type=" + std::to_string(nType), "code_type=" + std::to_string(nType),
                            "phone=" + phone};
    AddCommonBlock(extension, source);
    return Finish(kPhoneCodePath, std::move(signedList), extension, key);
}

TAccountRequest ChangePasswdRequest(const TFieldSource& source, const std::string& sAccount,
                                    const std::string& sPasswd1, const std::string& sPasswd2,
                                    const std::string& sCode, std::string_view key) {
    TEntryList signedList;
    AddFields(signedList, source, {"platform", "cpgameid", "subject"});
    signedList.push_back("username=" + sAccount);
    AddFields(signedList, source, {"yx_extend"});
    // The code and both passwords travel inside the Base64 ext rather than as top-level form
    // fields.
    TEntryList extension = {"code=" + sCode, "password=" + sPasswd1, "repassword=" + sPasswd2};
    AddCommonBlock(extension, source);
    return Finish(kEditUserPath, std::move(signedList), extension, key);
}

TAccountRequest RealNameRequest(const TFieldSource& source, const std::string& cardName,
                                const std::string& cardId, const std::string& deviceName,
                                const std::string& equipmentNum, std::string_view key) {
    const TAccountSession& session = source.Session;
    TEntryList signedList;
    AddFields(signedList, source, {"platform", "cpgameid", "subject"});
    signedList.push_back("userid=" + session.ext_uid);
    signedList.push_back("small_id=" + session.small_id);
    AddFields(signedList, source, {"game_id"});
    // The name is percent-encoded here and encoded again by FormBody when posted. The sign covers
    // this once-encoded text.
    signedList.push_back("truename=" + TruenameEncode(cardName));
    signedList.push_back("id_card=" + cardId);
    AddFields(signedList, source, {"yx_extend"});

    TEntryList extension = {"device_name=" + deviceName, "equipment_num=" + equipmentNum,
                            "token=" + session.token, "sessionid=" + session.sessionid};
    AddFields(extension, source, {"place_id", "promote_id", "game_name"});
    extension.push_back("username=" + session.account);
    AddCommonBlock(extension, source);
    // Sorted by plain byte order over whole name=value entries, so this ext's JSON members appear
    // in case-sensitive alphabetical order, unlike the other requests.
    std::sort(extension.begin(), extension.end());
    return Finish(kBindNamePath, std::move(signedList), extension, key);
}

TAccountRequest ThirdLoginUrlRequest(const TFieldSource& source, int kind, std::string_view key) {
    TEntryList signedList;
    // Any other kind adds no third_login_type entry.
    if (kind == kScanLoginWeChat)
        signedList.push_back("third_login_type=weixin");
    else if (kind == kScanLoginQQ)
        signedList.push_back("third_login_type=qq");
    AddFields(signedList, source,
              {"platform", "cpgameid", "subject", "game_id", "agent_id", "server_id", "place_id",
               "promote_id", "yx_extend"});
    TEntryList extension;
    AddCommonBlock(extension, source);
    return Finish(kThirdLoginUrlPath, std::move(signedList), extension, key);
}

TAccountRequest ThirdLoginResultRequest(const TFieldSource& source, std::string_view key) {
    // query_key is read from the session, which ClearLoginState keeps across logins.
    TEntryList signedList = {"query_key=" + source.Session.query_key};
    AddFields(signedList, source,
              {"platform", "cpgameid", "subject", "game_id", "agent_id", "server_id", "yx_extend"});
    TEntryList extension;
    AddCommonBlock(extension, source);
    return Finish(kThirdLoginResultPath, std::move(signedList), extension, key);
}

} // namespace tarn
