/*
 * Covers the gate protocol layers: a Base64-like text coding with its own alphabet, the framing of
 * payloads between '#' and '!' with a buffering receiver, the frame digit counter, the token
 * handshake, AES-coded message headers and the mapping of reply idents to texts and dialog steps.
 * A received payload passes through these layers in turn: the receiver frames it, the text coding
 * opens it and the message coder reads its header. The reply test chains EncodeMessage,
 * ParseGateMessage and DescribeGateReply the same way.
 */
#include "config/BlowfishCodec.h"
#include "config/TarnSettings.h"
#include "serverlist/GateFrame.h"
#include "serverlist/GateHandshake.h"
#include "serverlist/GateMessage.h"
#include "serverlist/GateReply.h"
#include "serverlist/GateText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using test::FromHex;

// ---- gate text coding ----

TEST(GateText, EncodesKnownGroups) {
    // Each row is checked both ways; three zero bytes need no padding, while one or two bytes end
    // in two or one '=' as in Base64.
    const struct {
        std::string Bytes;
        const char* Text;
    } cases[] = {
        {std::string(3, '\0'), "<<<<"},
        {std::string(1, '\0'), "<<=="},
        {std::string(2, '\0'), "<<<="},
        {"Man", "RUDs"}, // "TWFu" in the usual alphabet: the values 19, 22, 5, 46
        {"\xff\xff\xff", "}}}}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(EncodeGateText(c.Bytes), c.Text);
        EXPECT_EQ(DecodeGateText(c.Text), c.Bytes);
    }
}

TEST(GateText, RoundTripsEveryLengthUpTo40) {
    for (size_t n = 0; n <= 40; ++n) {
        std::string bytes;
        // The bytes come from i and n, so each length has its own pattern, reaching high byte
        // values too.
        for (size_t i = 0; i < n; ++i)
            bytes += static_cast<char>((i * 97 + n * 13) & 0xFF);
        const std::string text = EncodeGateText(bytes);
        // Four characters for each started group of three bytes: n = 4 gives (4 + 2) / 3 * 4 = 8,
        // so a partial last group is always padded out to four.
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4) << n;
        EXPECT_EQ(DecodeGateText(text), bytes) << n;
    }
}

TEST(GateText, DecodingSkipsLineBreaksAndEndsGroupsAtPadding) {
    EXPECT_EQ(DecodeGateText("RU\r\nDs\n"), "Man");
    // "=" closes the group in progress; decoding goes on with a fresh group after it.
    EXPECT_EQ(DecodeGateText("<<=<<<<"), std::string(4, '\0'));
    // Padding after a full group adds nothing.
    EXPECT_EQ(DecodeGateText("RUDs===="), "Man");
    // Unpadded trailing groups still carry their bytes.
    EXPECT_EQ(DecodeGateText("<<<"), std::string(2, '\0'));
}

TEST(GateText, RefusesTextThatIsNotGateCoded) {
    // The inputs cover a character the gate alphabet lacks, a blank inside the text, a lone
    // leftover character with no whole byte, a one-character group closed by padding and a byte
    // above 0x7F.
    for (const char* text : {"RUD+", "RU Ds", "TWFu/w==", "<", "RUDs<=", "\x80<<<"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeGateText(text), std::nullopt);
    }
}

// ---- framing ----

TEST(GateFrame, ExtractsTheFirstFrame) {
    const struct {
        const char* Buffer;
        const char* Message;
        const char* Rest;
    } cases[] = {
        {"#abc!#de", "abc", "#de"},
        {"xyz#abc!", "abc", ""}, // text before the "#" is lost
        {"xyz!", "", ""},        // no frame at all: everything goes
        {"#!", "", ""},
        {"#de", "", "#de"}, // kept until the rest arrives
        {"xyz#de", "", "#de"},
        {"", "", ""},
        {"#a#b!c", "a#b", "c"}, // only the first "#" opens
        {"!#abc!", "abc", ""},
        {"#abc!!", "abc", "!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Buffer);
        // The rows follow one rule: a frame opens at the first '#' and closes at the next '!'
        // after it; text before the '#' is dropped, an unclosed frame is kept from its '#', and
        // with no '#' everything goes.
        const TGateFrameSplit split = ExtractFrame(c.Buffer);
        EXPECT_EQ(split.Message, c.Message);
        EXPECT_EQ(split.Rest, c.Rest);
    }
}

TEST(GateFrame, ReceiverCompletesFramesAcrossReads) {
    using TMessages = std::vector<std::string>;
    TGateReceiver receiver;
    // The unfinished '#de' is carried in the buffer from one Feed to the next, so the second read
    // only has to close it.
    EXPECT_EQ(receiver.Feed("#abc!#de"), TMessages{"abc"});
    EXPECT_EQ(receiver.Buffer(), "#de");
    EXPECT_EQ(receiver.Feed("f!"), TMessages{"def"});
    EXPECT_EQ(receiver.Buffer(), "");

    const struct {
        const char* Read;
        TMessages Messages;
        const char* Buffer;
    } reads[] = {
        {"xyz#abc!", {"abc"}, ""},
        {"xyz!", {}, ""},
        {"#!", {}, ""},
        {"#!#one!#two!x", {"one", "two"}, "x"},
        {"!", {}, ""},  // "x!": nothing framed, and the buffer empties
        {"!", {}, "!"}, // a lone character waits for more
        {"#three!", {"three"}, ""},
    };
    // The rows share one receiver, so each starts from the buffer the row above left behind.
    for (const auto& r : reads) {
        SCOPED_TRACE(r.Read);
        EXPECT_EQ(receiver.Feed(r.Read), r.Messages);
        EXPECT_EQ(receiver.Buffer(), r.Buffer);
    }
}

TEST(GateFrame, ReceiverGivesTheSameMessagesWhereverAReadIsSplit) {
    const std::string stream = "xyz#abc!#de#f!xyz!#!#+ignored!#ghi!jk#lm";
    const std::vector<std::string> expected = {"abc", "de#f", "+ignored", "ghi"};
    // Every split point, including an empty first or second read, must give the same messages.
    for (size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        TGateReceiver receiver;
        std::vector<std::string> messages = receiver.Feed(stream.substr(0, split));
        for (std::string& message : receiver.Feed(stream.substr(split)))
            messages.push_back(std::move(message));
        // The empty '#!' frame gives no message, and '+ignored' is passed on as it is, since the
        // receiver does not look inside payloads.
        EXPECT_EQ(messages, expected);
        // Text before a "#" goes only when a "!" makes the receiver look for a frame.
        EXPECT_EQ(receiver.Buffer(), "jk#lm");
    }
}

TEST(GateFrame, ReceiverDropsAFrameBeyondItsLimitHoweverTheReadsSplitIt) {
    constexpr size_t kLimit = TGateReceiver::kMaxBufferBytes;
    TGateReceiver receiver;
    // A '#' and kLimit bytes with no '!' are one byte over the limit, so the whole buffer is
    // dropped instead of kept, and the next frame is still read.
    receiver.Feed("#" + std::string(kLimit, 'a'));
    EXPECT_EQ(receiver.Buffer(), "");
    EXPECT_EQ(receiver.Feed("#next!"), std::vector<std::string>{"next"});

    // "#" and the payload fit the limit, or exceed it by a byte. The messages are compared by
    // their lengths.
    for (const size_t payload : {kLimit - 1, kLimit}) {
        const std::string stream = "#" + std::string(payload, 'a') + "!#next!";
        // 4 is the length of 'next', which always arrives; the long payload comes before it only
        // when it and its '#' fit the limit.
        std::vector<size_t> expected = {4};
        if (payload < kLimit)
            expected.insert(expected.begin(), payload);
        // Splits at the very start, after the '#', mid-payload and on either side of the limit
        // show the drop does not depend on how much arrives at once.
        for (const size_t split : {size_t{0}, size_t{1}, kLimit / 2, kLimit, kLimit + 1}) {
            SCOPED_TRACE(std::to_string(payload) + " split at " + std::to_string(split));
            TGateReceiver twoReads;
            std::vector<size_t> lengths;
            for (const std::string& read : {stream.substr(0, split), stream.substr(split)})
                for (const std::string& message : twoReads.Feed(read))
                    lengths.push_back(message.size());
            EXPECT_EQ(lengths, expected);
            EXPECT_EQ(twoReads.Buffer(), "");
        }
    }
}

TEST(GateFrame, ReceiverTakesEveryFrameOfAMebibyteRead) {
    // Three-byte frames straddle every limit-sized piece of the read.
    constexpr size_t kFrames = (1 << 20) / 3;
    std::string read;
    for (size_t i = 0; i < kFrames; ++i)
        read += i % 2 ? "#!" : "#a!";
    TGateReceiver receiver;
    EXPECT_EQ(receiver.Feed(read + "#b").size(), (kFrames + 1) / 2);
    EXPECT_EQ(receiver.Buffer(), "#b");
}

TEST(GateFrame, DigitsRunFromZeroThenOneToNine) {
    TGateFrameCounter counter;
    std::string digits;
    // Next gives 0 once, then cycles 1 to 9 and never returns to 0.
    for (int i = 0; i < 21; ++i)
        digits += static_cast<char>('0' + counter.Next());
    EXPECT_EQ(digits, "012345678912345678912");
    EXPECT_EQ(digits[9], '9');  // the tenth frame
    EXPECT_EQ(digits[10], '1'); // the eleventh
    EXPECT_EQ(GateFrame(7, "payload"), "#7payload!");
}

// ---- handshake ----

TEST(GateHandshake, AnswerMadeByTheLauncherPassesTheGatesCheck) {
    const TGateToken made = MakeGateToken();
    EXPECT_EQ(DecodeGateToken(made.Payload), made.Token);
    // AnswerGateToken takes a whole frame, so the launcher's own payload is wrapped in '#' and '!'
    // just as a server's would arrive.
    const std::optional<std::string> answer = AnswerGateToken("#" + made.Payload + "!");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(CheckGateAnswer(made.Token, *answer));
    // Changing either the checked token or the answered one must fail, so the check covers the
    // full token.
    EXPECT_FALSE(CheckGateAnswer(made.Token + "x", *answer));
    EXPECT_FALSE(CheckGateAnswer(made.Token, EncodeGateAnswer(made.Token + "x")));
    // Tokens are fresh every time.
    EXPECT_NE(MakeGateToken().Token, made.Token);
}

TEST(GateHandshake, TokensThatDoNotDecipherGetNoAnswer) {
    // Under another password the (unchecked) codec deciphers to garbage; a long token makes sure
    // the garbage holds characters with no 8-bit form.
    const std::string wrongPassword = EncodeGateText(BlowfishEncryptText(
        std::u16string(64, u'k'), CodecPassword("00000000-0000-0000-0000-000000000000")));
    const std::string notBase64 = EncodeGateText("not base64!");
    const std::string emptyToken =
        EncodeGateText(BlowfishEncryptText(u"", CodecPassword(settings::kGateTokenPassword)));
    // The payloads are enciphered under a different password, gate text that is not Base64 inside,
    // a token that deciphers to nothing, text that is not gate coded, and an empty payload; each
    // must fail both the bare decode and the framed answer.
    for (const std::string& payload :
         {wrongPassword, notBase64, emptyToken, std::string("not gate text"), std::string()}) {
        SCOPED_TRACE(payload);
        EXPECT_EQ(DecodeGateToken(payload), std::nullopt);
        EXPECT_EQ(AnswerGateToken("#" + payload + "!"), std::nullopt);
    }
    // A frame holding only its '#', with no payload and no '!', has nothing to answer.
    EXPECT_EQ(AnswerGateToken("#"), std::nullopt);
    EXPECT_FALSE(CheckGateAnswer("token", "not gate text"));
}

// ---- messages ----

TEST(GateMessage, HeaderIsAesOfEachBlockUnderTheFirst16PasswordBytes) {
    // FIPS 197 appendix C.1: key 00..0f, plaintext 00112233..ff.
    TMessageCoder coder;
    // Only the first 16 bytes form the AES key, so the trailing text must not change the result.
    coder.SetPassword(FromHex("009e604a6e419cd6a010ed980eea3d8a") + "ignored");
    const std::string block = FromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    // Two copies of the known ciphertext make 32 bytes, which code to the fixed header length of
    // (32 + 2) / 3 * 4 = 44 characters.
    const std::string header = EncodeGateText(block + block);
    ASSERT_EQ(header.size(), kGateHeaderChars);
    // The deciphered bytes are read little-endian: 00 11 22 33 give 0x33221100, then the pairs 44
    // 55, 66 77, 88 99 and AA BB give the four 16-bit fields.
    const TDefaultMessage expected{0x33221100, 0x5544, 0x7766, 0x9988, 0xBBAA};
    EXPECT_EQ(coder.DecodeMessage(header), expected);
}

TEST(GateMessage, ShortPasswordsArePaddedWithZeros) {
    TMessageCoder padded, explicitZeros;
    padded.SetPassword("abc");
    // Three letters and 13 zeros make the same 16-byte key that padding makes.
    explicitZeros.SetPassword(std::string("abc") + std::string(13, '\0'));
    const TDefaultMessage message{-5, 505, 1, 2, 3};
    const std::string header = padded.EncodeMessage(message);
    EXPECT_EQ(explicitZeros.DecodeMessage(header), message);
    TMessageCoder initial;
    EXPECT_EQ(initial.Password(), settings::kGateCoderPassword);
    // A fresh coder starts with the gate's default password, which cannot read a header made under
    // 'abc'.
    EXPECT_NE(initial.DecodeMessage(header), message);
}

TEST(GateMessage, PayloadsShorterThanAHeaderOrMarkedPlusAreIgnored) {
    TMessageCoder coder;
    const TDefaultMessage message{-2, 509, 0, 0, 0};
    const std::string header = coder.EncodeMessage(message);
    // 32 enciphered bytes take 44 characters, ending in a single '=' because 32 is two bytes past
    // a multiple of three.
    ASSERT_EQ(header.size(), 44u);
    EXPECT_EQ(header.back(), '=');
    EXPECT_EQ(ParseGateMessage(coder, header), message);
    // Text after the first 44 characters is body and leaves the header alone; 43 characters are
    // too few, a leading '+' marks a payload to ignore, and 44 '#' characters are not gate text.
    EXPECT_EQ(ParseGateMessage(coder, header + "body text"), message);
    EXPECT_EQ(ParseGateMessage(coder, header.substr(0, 43)), std::nullopt);
    EXPECT_EQ(ParseGateMessage(coder, "+" + header), std::nullopt);
    EXPECT_EQ(ParseGateMessage(coder, std::string(44, '#')), std::nullopt);
}

TEST(GateMessage, ServerKeyBecomesThePasswordWhenItDeciphers) {
    TMessageCoder coder;
    // A key enciphered as settings text deciphers and replaces the coder's password.
    EXPECT_TRUE(ApplyServerKey(coder, EncryptSettingText(u"server-secret")));
    EXPECT_EQ(coder.Password(), "server-secret");
    // A key that fails to decipher leaves the earlier password in place.
    for (const char* key : {"", "%%% not base64 %%%"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ApplyServerKey(coder, key));
        EXPECT_EQ(coder.Password(), "server-secret");
    }
}

// ---- replies ----

TEST(GateReply, EveryReplyAndResultGivesItsBoxAndDialogSteps) {
    using D = TGateDialog;
    // Each row pairs an ident with a result code; a 505 code without its own text, like -7 or 42,
    // gets the general failure text with the code appended. The dialog fields name the dialog
    // whose OK button is enabled, or which is closed, before or after the box.
    const struct {
        uint16_t Ident;
        int32_t Recog;
        const char* Text;
        bool ErrorIcon;
        D EnableOkBefore, CloseBefore, CloseAfter, EnableOkAfter;
    } cases[] = {
        {504, 7,
         "您的帐号创建成功。\r请妥善保管您的帐号和密码，\r"
         "并且不要因任何原因把帐号和密码告诉任何其他人。",
         false, D::None, D::None, D::NewAccount, D::None},
        {505, -2, "此帐号名被禁止使用！", false, D::None, D::None, D::None, D::NewAccount},
        {505, 0, "帐号 \"\" 已被其他的玩家使用了。\r请选择其它帐号名注册。", false, D::None,
         D::None, D::None, D::NewAccount},
        {505, 1, "验证码输入错误，请重新输入！！！", false, D::None, D::None, D::None,
         D::NewAccount},
        {505, -7, "帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: -7", false, D::None,
         D::None, D::None, D::NewAccount},
        {505, 42, "帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: 42", false, D::None,
         D::None, D::None, D::NewAccount},
        {506, 3, "密码修改成功。", false, D::None, D::ChangePassword, D::None, D::None},
        {507, -2, "此帐号被锁定！", false, D::ChangePassword, D::None, D::None, D::None},
        {507, -1, "输入的原始密码不正确！", false, D::ChangePassword, D::None, D::None, D::None},
        {507, 0, "输入的帐号不存在！！！", false, D::ChangePassword, D::None, D::None, D::None},
        {507, 1, "输入的新密码长度小于四位！", false, D::ChangePassword, D::None, D::None, D::None},
        {508, -1, "密码找回成功。", false, D::None, D::GetBackPassword, D::None, D::None},
        {509, -3, "答案输入不正确！！！", true, D::GetBackPassword, D::None, D::None, D::None},
        {509, -2, "此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。", true, D::GetBackPassword,
         D::None, D::None, D::None},
        {509, -1, "问题答案不正确！！！", true, D::GetBackPassword, D::None, D::None, D::None},
        {509, 0, "输入的帐号不存在！！！", true, D::GetBackPassword, D::None, D::None, D::None},
        {509, 1, "未知错误！", true, D::GetBackPassword, D::None, D::None, D::None},
    };
    // Each row is encoded and parsed with the default password before DescribeGateReply, so header
    // coding is exercised along with the reply table.
    TMessageCoder coder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Ident) + "/" + std::to_string(c.Recog));
        const std::optional<TDefaultMessage> message =
            ParseGateMessage(coder, coder.EncodeMessage({c.Recog, c.Ident, 0, 0, 0}));
        ASSERT_TRUE(message);
        const TGateReply reply = DescribeGateReply(*message);
        EXPECT_TRUE(reply.Handled);
        EXPECT_EQ(reply.Text, c.Text);
        EXPECT_EQ(reply.ErrorIcon, c.ErrorIcon);
        EXPECT_EQ(reply.EnableOkBefore, c.EnableOkBefore);
        EXPECT_EQ(reply.CloseBefore, c.CloseBefore);
        EXPECT_EQ(reply.CloseAfter, c.CloseAfter);
        EXPECT_EQ(reply.EnableOkAfter, c.EnableOkAfter);
    }
}

TEST(GateReply, OtherIdentsAreNotReplies) {
    // Idents just outside 504 to 509 and both ends of the uint16_t range are not replies: nothing
    // is handled and no text is given.
    for (uint16_t ident : {0, 503, 510, 65535}) {
        SCOPED_TRACE(ident);
        const TGateReply reply = DescribeGateReply({0, ident, 0, 0, 0});
        EXPECT_FALSE(reply.Handled);
        EXPECT_TRUE(reply.Text.empty());
    }
}

} // namespace
} // namespace tarn
