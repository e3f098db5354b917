// Skinned controls: what a click asks of the application object, help texts, Enter, the server
// tree's model.

#include "RecordingApplication.h"
#include "SkinTestSupport.h"
#include "app/Application.h"
#include "ui/ControlRegistry.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/ServerTreeModel.h"
#include "ui/controls/TreeView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QStyle>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace tarn {
namespace {

using test::TRecordingApplication;

// Every one of the 29 registered names creates a control whose SkinClassOf reports that same name.
// A name outside the registry, such as TButton, yields null.
TEST(SkinControls, TwentyNineClassesAreRegistered) {
    EXPECT_EQ(RegisteredSkinClasses().size(), 29);
    QWidget parent;
    for (const QString& name : RegisteredSkinClasses()) {
        QWidget* control = CreateSkinControl(name, &parent);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(SkinClassOf(control), name);
    }
    EXPECT_EQ(CreateSkinControl("TButton", &parent), nullptr);
}

// Each row gives a button class, the call the recording application should log, and whether the
// button is disabled while that call runs.
TEST(SkinControls, ClicksCallTheirOperationAndTheFirstFiveDisableThemselves) {
    const struct {
        const char* Class;
        const char* Call;
        bool DisabledDuringCall;
    } cases[] = {
        {"TuStartBtton", "StartGame", true},
        {"TuURLButton", "OpenURL http://example/", true},
        {"Tu360Btton", "Start360", true},
        {"TuQQBtton", "LoginQueryQQandWXUrl 2", true},
        {"TuWeiXinBtton", "LoginQueryQQandWXUrl 1", true},
        {"TuCloseButton", "ExitLauncher", false},
        {"TuConfigButton", "ShowGameSetting", false},
        {"TuRegisterButton", "ShowNewAccount", false},
        {"TuChangePassButton", "ShowChangePwd", false},
        {"TuGetBackPassButton", "ShowGetBackPwd", false},
        {"TuRepairButton", "StartRepair", false},
        {"TuResolutionButton", "ToggleResolutionList", false},
        {"TuPhoneRepairButton", "ShowPhoneRegAccount", false},
        {"TLoginExchange", "SetLoginPasswd", false},
    };
    // The recording application logs each operation as text and notes whether Caller was enabled
    // at the moment of the call.
    TRecordingApplication application;
    QWidget parent;
    for (const auto& c : cases) {
        auto* button = static_cast<TuImageButton*>(CreateSkinControl(c.Class, &parent));
        button->Application = &application;
        // A URL button passes its own URL to OpenURL, so it is given one to appear in the logged
        // call.
        if (auto* link = dynamic_cast<TuURLButton*>(button))
            link->URL = "http://example/";
        application.Calls.clear();
        application.Caller = button;
        button->click();
        ASSERT_EQ(application.Calls.size(), 1u) << c.Class;
        EXPECT_EQ(application.Calls[0], c.Call);
        // Only the first five rows are disabled during their call. In every row the button is
        // enabled again once click returns.
        EXPECT_EQ(!application.CallerEnabledDuringCall, c.DisabledDuringCall) << c.Class;
        EXPECT_TRUE(button->isEnabled()) << c.Class;
    }
    auto* start = CreateSkinControl("TuStartBtton", &parent);
    static_cast<TuImageButton*>(start)->click(); // no application: nothing beyond the button
}

// The toggle inverts Check on each click before asking the application, so two clicks give true
// and then false. Its default geometry is 35 by 150 at the origin.
TEST(SkinControls, LoginExchangeInvertsItsCheckBeforeAsking) {
    TRecordingApplication application;
    QWidget parent;
    auto* toggle = static_cast<TCheckImageButton*>(CreateSkinControl("TLoginExchange", &parent));
    toggle->Application = &application;
    EXPECT_EQ(toggle->geometry(), QRect(0, 0, 35, 150));
    toggle->click();
    EXPECT_TRUE(toggle->Check);
    toggle->click();
    EXPECT_FALSE(toggle->Check);
}

// Wraps raw bytes as a binary skin value, the form in which a picture property is applied.
skin::TValue PictureValue(const QByteArray& bytes) {
    skin::TValue value;
    value.Type = skin::TValueType::vaBinary;
    value.Bytes = bytes.toStdString();
    return value;
}

// An 8x8 PNG in one solid colour, so any drawn pixel tells which state picture was painted.
skin::TValue SolidPicture(Qt::GlobalColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    return PictureValue(png);
}

// Pixel (4,4) lies inside the 8x8 button, away from its edges.
QColor Drawn(TuImageButton& button) {
    return button.grab().toImage().pixelColor(4, 4);
}

TEST(SkinControls, AnImageButtonDrawsThePictureOfItsState) {
    TuImageButton button;
    button.resize(8, 8);
    // Property names with and without ".Data" are both accepted. The four pictures cover the
    // normal, hot, down and disabled states.
    const std::pair<const char*, Qt::GlobalColor> pictures[] = {{"Picture.Data", Qt::red},
                                                                {"PictureHot", Qt::green},
                                                                {"PictureDown.Data", Qt::blue},
                                                                {"PictureDisabled", Qt::gray}};
    for (auto [name, colour] : pictures)
        ASSERT_TRUE(button.ApplySkinProperty(name, SolidPicture(colour))) << name;
    // Bytes that are not an image are refused, and the green hot picture applied before stays in
    // place.
    EXPECT_FALSE(button.ApplySkinProperty("PictureHot", PictureValue("no image")));

    EXPECT_EQ(Drawn(button), QColor(Qt::red));
    // An enter event puts the button in its hot state without a real pointer.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(Drawn(button), QColor(Qt::green));
    button.setDown(true);
    EXPECT_EQ(Drawn(button), QColor(Qt::blue));
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(Drawn(button), QColor(Qt::gray));

    // A picture that does not decode shows the normal one in its place.
    ASSERT_TRUE(button.ApplySkinProperty("PictureDisabled", PictureValue("\x89PNG\r\n\x1a\n...")));
    EXPECT_EQ(Drawn(button), QColor(Qt::red));
}

// HelpText starts with the built-in text while HelpTextDef stays empty. The first HelpText from
// the skin becomes the default; later ones change only the current text.
TEST(SkinControls, HelpTextRules) {
    TuIDEdit builtIn;
    EXPECT_EQ(builtIn.HelpText(), "用户名/邮箱/手机号");
    EXPECT_EQ(builtIn.HelpTextDef(), ""); // the built-in text is no default

    TuIDEdit skinned;
    skinned.ApplySkinProperty("HelpText", test::Text("请输入账号"));
    EXPECT_EQ(skinned.HelpTextDef(), "请输入账号");
    skinned.ApplySkinProperty("HelpText", test::Text("second"));
    EXPECT_EQ(skinned.HelpTextDef(), "请输入账号"); // the first one stays the default
    EXPECT_EQ(skinned.HelpText(), "second");

    TuPWEdit password;
    EXPECT_EQ(password.HelpText(), "请输入密码");
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    // The mask character is read from the edit's style hint, so the check holds under whatever
    // style the platform uses.
    EXPECT_EQ(password.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), '*');
}

// Both the main Return key and the keypad Enter are sent, and neither may change the text.
TEST(SkinControls, EnterChangesNothingInAnInput) {
    TuIDEdit edit;
    edit.setText("player");
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    EXPECT_EQ(edit.text(), "player");
}

// Groups at the top, servers under the group before them; a server before any group stands at
// the top with the servers after it beneath. Qt's model tester checks every index and parent.
TEST(SkinControls, TheServerTreeModelNestsServersUnderTheGroupBeforeThem) {
    // The tester is attached before Reset so it also checks the reset signals, and Fatal mode
    // stops the test at the first broken model rule.
    TServerTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Each entry is the group flag, caption, server index (-1 for the group) and active flag. Here
    // 孤服 becomes a top row with 随后 beneath it, and the group becomes the second top row holding
    // 一服-畅通.
    model.Reset({{false, "孤服", 0, true},
                 {false, "随后", 1, false},
                 {true, "电信一区", -1, true},
                 {false, "一服-畅通", 2, true}});
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex lone = model.index(0, 0);
    EXPECT_EQ(lone.data().toString(), "孤服");
    ASSERT_EQ(model.rowCount(lone), 1);
    const QModelIndex after = model.index(0, 0, lone);
    EXPECT_EQ(after.parent(), lone);
    EXPECT_FALSE(after.data(TServerTreeModel::kActiveRole).toBool());
    EXPECT_EQ(after.data(TServerTreeModel::kServerIndexRole).toInt(), 1);
    const QModelIndex group = model.index(1, 0);
    EXPECT_FALSE(group.data(TServerTreeModel::kServerRole).toBool());
    EXPECT_FALSE(group.data(TServerTreeModel::kServerIndexRole).isValid());
    const QModelIndex server = model.index(0, 0, group);
    EXPECT_EQ(server.data().toString(), "一服-畅通");
    EXPECT_TRUE(server.data(TServerTreeModel::kServerRole).toBool());
    // IndexOfNode maps a position in the list given to Reset to its model index: 3 is the server
    // under the group and 1 the server under the lone one. 4 is past the end and -1 before the
    // start, so both are invalid.
    EXPECT_EQ(model.IndexOfNode(3), server);
    EXPECT_EQ(model.IndexOfNode(1), after);
    EXPECT_FALSE(model.IndexOfNode(4).isValid());
    EXPECT_FALSE(model.IndexOfNode(-1).isValid());

    // An empty reset must leave no rows and, under the tester, no dangling indexes.
    model.Reset({});
    EXPECT_EQ(model.rowCount(), 0);
}

// A filled tree shows every server: each node with servers under it is open, also a server at
// the top that the servers after it went under.
TEST(SkinControls, TheServerTreeOpensEveryNodeWithServersUnderIt) {
    TuTreeView tree;
    tree.resize(200, 200);
    // Fill takes the node list and the position of the node to select; -1 selects none.
    tree.Fill({{false, "孤服", 0, true},
               {false, "随后", 1, true},
               {true, "电信一区", -1, true},
               {false, "一服", 2, true}},
              -1);
    const QAbstractItemModel& nodes = *tree.model();
    // Both top rows, the lone server and the group, must be expanded, and their first child must
    // have a valid visual rect, which it only gets when shown.
    for (int row : {0, 1}) {
        const QModelIndex top = nodes.index(row, 0);
        EXPECT_TRUE(tree.isExpanded(top)) << row;
        EXPECT_TRUE(tree.visualRect(nodes.index(0, 0, top)).isValid()) << row;
    }
}

// Groups in yellow, servers in green when active and red otherwise; the selected node is bold
// and has no highlight band, so it shows as more ink of its own colour.
TEST(SkinControls, TheServerTreePaintsNodesInTheirColoursAndTheSelectedOneBold) {
    TuTreeView tree;
    tree.resize(200, 200);
    // The last entry, position 3, is selected. It sits between an inactive and an active server of
    // the same caption.
    tree.Fill({{true, "电信一区", -1, true},
               {false, "一服", 0, true},
               {false, "一服", 1, false},
               {false, "一服", 2, true}},
              3);
    // The viewport is grabbed and converted to ARGB32 so that qRed, qGreen, qBlue and qAlpha read
    // plain channel values.
    const QImage shot = tree.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Pixels of the row that are mostly the given pure colour.
    const auto near = [](int value, int wanted) { return std::abs(value - wanted) < 96; };
    const auto ink = [&](const QModelIndex& node, QRgb colour) {
        // The row rect is clipped to the image so the loops never read outside it.
        const QRect row = tree.visualRect(node) & shot.rect();
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                // Only pixels with alpha above 160 count, so faint edge pixels do not add to the
                // ink.
                count += qAlpha(pixel) > 160 && near(qRed(pixel), qRed(colour)) &&
                         near(qGreen(pixel), qGreen(colour)) && near(qBlue(pixel), qBlue(colour));
            }
        return count;
    };
    const QModelIndex group = tree.model()->index(0, 0);
    const QModelIndex active = tree.model()->index(0, 0, group);
    const QModelIndex inactive = tree.model()->index(1, 0, group);
    const QModelIndex selected = tree.model()->index(2, 0, group);
    ASSERT_EQ(tree.currentIndex(), selected);
    EXPECT_GT(ink(group, qRgb(255, 255, 0)), 0);
    EXPECT_GT(ink(active, qRgb(0, 255, 0)), 0);
    EXPECT_EQ(ink(active, qRgb(255, 0, 0)), 0);
    EXPECT_GT(ink(inactive, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(ink(inactive, qRgb(0, 255, 0)), 0);
    // Bold text covers more pixels than regular text in the same green. With no highlight band
    // drawn, the selected row therefore shows more green ink than the unselected active one.
    EXPECT_GT(ink(selected, qRgb(0, 255, 0)), ink(active, qRgb(0, 255, 0)));
}

} // namespace
} // namespace tarn
