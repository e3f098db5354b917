// The main window built from component trees: binding by exact class, the status line, the
// button enabling rule, the splash marking and a skin missing controls.

#include "ui/MainForm.h"

#include "RecordingApplication.h"
#include "SkinTestSupport.h"
#include "app/ClientApp.h"
#include "ui/DisplayDepth.h"
#include "ui/SkinLoader.h"
#include "ui/SplashForm.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/Labels.h"
#include "ui/controls/PhoneBtn.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace tarn {
namespace {

using test::Component;
using test::Ident;
using test::Int;
using test::Text;

// Each test gets a fresh application object and a main form bound to it. The form's second
// constructor argument is nullptr here, while the splash test passes a TSplashForm.
class MainFormTest : public ::testing::Test {
protected:
    // A window filled from root, bound as at start-up.
    TMainForm& Load(const skin::TComponent& root) {
        // The tree is written out in the stream format and read back, so each test covers both
        // reading the stream and binding the controls.
        std::string stream = skin::WriteComponentStream(root);
        FForm.LoadFromComponentStream(stream);
        return FForm;
    }
    // findChild searches the whole widget tree by objectName and returns nullptr when nothing
    // matches, which the tests use to show that a component was skipped.
    QWidget* Find(const char* name) { return FForm.findChild<QWidget*>(name); }

    // FApp has to be declared before FForm, because members are initialised in declaration order
    // and FForm takes FApp by reference.
    TuClientApp FApp{"/nonexistent/launcher"};
    TMainForm FForm{FApp, nullptr};
};

// The root has to be of class TMainForm; ARootOfAnotherClassAppliesNothing shows that a root of
// any other class leaves the form empty.
skin::TComponent Root(std::vector<skin::TComponent> children) {
    return Component("TMainForm", "MainForm", {{"ClientWidth", Int(500)}}, std::move(children));
}

TEST_F(MainFormTest, BindsByExactClassOnly) {
    Load(Root({
        Component("TuStartBtton", "start"),
        Component("TuImageButton", "plain"),
        Component("TuQQBtton", "qq"),
        Component("TuURLButton", "home1",
                  {{"URL", Text("http://one/")}, {"URLKind", Ident("ukHomePage")}}),
        Component("TuURLButton", "home2",
                  {{"URL", Text("http://two/")}, {"URLKind", Ident("ukHomePage")}}),
        Component("TuURLButton", "pay",
                  {{"URL", Text("http://pay/")}, {"URLKind", Ident("ukPayPage")}}),
        Component("TuURLButton", "custom",
                  {{"URL", Text("http://c/")}, {"URLKind", Ident("ukCustom")}}),
        Component("TuIDEdit", "account"),
        Component("TuPWEdit", "password"),
        Component("TuPhoneBtn", "phone", {{"Caption", Text("获取验证码")}}),
    }));
    // Right after loading, the start button is disabled while a plain image button is enabled;
    // only SetButtonsEnabled(true) later enables the start button.
    EXPECT_FALSE(Find("start")->isEnabled());
    EXPECT_TRUE(Find("plain")->isEnabled());
    EXPECT_EQ(FApp.sHomePage, "http://two/"); // the later home-page button wins
    EXPECT_EQ(FApp.sPayPage, "http://pay/");
    // No button in this skin sets the contact page, so it stays empty, while the ukCustom button
    // changes none of the three checked pages.
    EXPECT_EQ(FApp.sContactPage, "");
    EXPECT_EQ(FForm.EditID, Find("account"));
    EXPECT_EQ(FForm.EditPW, Find("password"));
    // The phone button's skin caption is expected to end up as its tooltip.
    EXPECT_EQ(FForm.PhoneBtn->toolTip(), "获取验证码");

    // The application reaches the form's controls only after SetMainForm, so it has to be called
    // before SetButtonsEnabled.
    FApp.SetMainForm(&FForm);
    FApp.SetButtonsEnabled(true);
    EXPECT_TRUE(Find("start")->isEnabled());
    EXPECT_FALSE(Find("qq")->isEnabled()); // scan-login buttons stay as they were
}

// Print sets the same text on every TuInfLable, in a colour picked by the message type: mtError
// gives red (255,0,0). A plain TuLable is never written to, and the binding first clears any
// caption the skin gave an information label.
TEST_F(MainFormTest, StatusLineReachesEveryInformationLabelInItsColour) {
    Load(Root({Component("TuInfLable", "info1", {{"Caption", Text("skin text")}}),
               Component("TuInfLable", "info2"), Component("TuLable", "plainLabel")}));
    auto* first = static_cast<TuInfLable*>(Find("info1"));
    auto* second = static_cast<TuInfLable*>(Find("info2"));
    EXPECT_EQ(first->text(), ""); // cleared by the binding
    FApp.SetMainForm(&FForm);
    FApp.Print(TMessageType::mtError, "无法连接服务器");
    for (auto* label : {first, second}) {
        EXPECT_EQ(label->text(), "无法连接服务器");
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    // PrintEx with a null first argument is expected to paint the labels green (0,255,0).
    FApp.PrintEx(nullptr, "服务器状态良好");
    EXPECT_EQ(second->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(static_cast<QLabel*>(Find("plainLabel"))->text(), "");
}

// A Print before SetMainForm is dropped. A Print from a worker thread shows only after the GUI
// thread handles pending events, so processEvents runs after join and before the checks;
// mtWaringin gives yellow (255,255,0).
TEST_F(MainFormTest, PrintBeforeTheWindowExistsAndFromAnotherThread) {
    FApp.Print(TMessageType::mtNormal, "nobody listens"); // no window: nothing happens
    Load(Root({Component("TuInfLable", "info")}));
    FApp.SetMainForm(&FForm);
    std::thread worker([this] { FApp.Print(TMessageType::mtWaringin, "from a worker"); });
    worker.join();
    QCoreApplication::processEvents();
    auto* label = static_cast<TuInfLable*>(Find("info"));
    EXPECT_EQ(label->text(), "from a worker");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
}

// With an empty skin, every application call has to tolerate the missing controls: the pointers
// stay null and LoginExchangeChecked reports false.
TEST_F(MainFormTest, ASkinWithoutControlsStillWorks) {
    Load(Root({}));
    FApp.SetMainForm(&FForm);
    FApp.Print(TMessageType::mtNormal, "x");
    FApp.SetButtonsEnabled(true);
    FApp.Open();
    FApp.LoadResolution();
    FApp.SetLoginPasswd();
    EXPECT_EQ(FForm.EditID, nullptr);
    EXPECT_EQ(FForm.TreeView, nullptr);
    EXPECT_FALSE(FForm.LoginExchangeChecked());
}

// An unknown property is skipped without losing the properties after it (Caption and Left still
// apply). An unregistered class is skipped together with its children ("inner" is never created),
// but the siblings after it are still created.
TEST_F(MainFormTest, UnknownPropertiesAndClassesAreSkipped) {
    Load(Root({Component("TuLable", "label",
                         {{"NoSuchProperty", Int(1)}, {"Caption", Text("kept")}, {"Left", Int(7)}}),
               Component("TNotRegistered", "stranger", {}, {Component("TuLable", "inner")}),
               Component("TuLable", "after")}));
    auto* label = static_cast<QLabel*>(Find("label"));
    EXPECT_EQ(label->text(), "kept");
    EXPECT_EQ(label->x(), 7);
    EXPECT_EQ(Find("inner"), nullptr);
    EXPECT_NE(Find("after"), nullptr);
}

// With a root of another class, nothing is created and even the root's own ClientWidth is not
// applied.
TEST_F(MainFormTest, ARootOfAnotherClassAppliesNothing) {
    Load(
        Component("TOtherForm", "Other", {{"ClientWidth", Int(123)}}, {Component("TuLable", "l")}));
    EXPECT_EQ(FForm.ComponentCount(), 0);
    EXPECT_NE(FForm.width(), 123);
}

// Each colour depth gets its own app, splash and form, and SetDisplayIs32Bit is set before
// loading. Only on true colour is a visible TuImage hidden in the main form and tagged 9999;
// otherwise it stays shown with tag 0. An image that starts invisible keeps tag 0 in both cases.
TEST_F(MainFormTest, VisibleImagesMoveToTheSplashLayerOnlyOnTrueColour) {
    for (bool trueColour : {true, false}) {
        TuClientApp app("/nonexistent/launcher");
        TSplashForm splash(app);
        TMainForm form(app, &splash);
        // The splash and the main form point at each other: the form gets the splash at
        // construction, and the splash gets the form here.
        splash.SetMainForm(&form);
        SetDisplayIs32Bit(trueColour);
        form.LoadFromComponentStream(skin::WriteComponentStream(
            Root({Component("TuImage", "shown"),
                  Component("TuImage", "hidden", {{"Visible", test::Bool(false)}})})));
        auto* shown = form.findChild<QWidget*>("shown");
        EXPECT_EQ(shown->isHidden(), trueColour);
        EXPECT_EQ(SkinTag(shown), trueColour ? 9999 : 0);
        EXPECT_EQ(SkinTag(form.findChild<QWidget*>("hidden")), 0);
    }
}

// The focus event is sent straight to the widget instead of moving real focus, so an edit's focus
// handlers run without a shown, active window.
void Focus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

// A built-in help text (no HelpText property) is cleared on focus-in and never restored. A skinned
// HelpText comes back on focus-out only while the edit is empty, so typed text survives. The
// password edit shows no help text, and its text is left untouched.
TEST_F(MainFormTest, HelpTextsFollowTheInputs) {
    Load(Root({Component("TuIDEdit", "builtIn"),
               Component("TuIDEdit", "skinned", {{"HelpText", Text("请输入账号")}}),
               Component("TuPWEdit", "password")}));
    auto* builtIn = static_cast<TuEdit*>(Find("builtIn"));
    Focus(builtIn, QEvent::FocusIn);
    EXPECT_EQ(builtIn->HelpText(), "");
    Focus(builtIn, QEvent::FocusOut);
    EXPECT_EQ(builtIn->HelpText(), ""); // the built-in help does not come back

    auto* skinned = static_cast<TuEdit*>(Find("skinned"));
    Focus(skinned, QEvent::FocusIn);
    Focus(skinned, QEvent::FocusOut);
    EXPECT_EQ(skinned->HelpText(), "请输入账号");
    skinned->setText("player");
    Focus(skinned, QEvent::FocusIn);
    Focus(skinned, QEvent::FocusOut);
    EXPECT_EQ(skinned->text(), "player"); // typed text is never lost to the help text

    auto* password = static_cast<TuEdit*>(Find("password"));
    password->setText("secret");
    Focus(password, QEvent::FocusIn);
    EXPECT_EQ(password->HelpText(), "");
    EXPECT_EQ(password->text(), "secret");
}

TEST_F(MainFormTest, RememberedLoginFillsBothInputs) {
    Load(Root({Component("TuIDEdit", "account"), Component("TuPWEdit", "password")}));
    // Filling a remembered login sets both texts and clears the account edit's help text, so it
    // cannot cover the filled name.
    FForm.FillRememberedLogin("player", "pw");
    EXPECT_EQ(FForm.EditID->text(), "player");
    EXPECT_EQ(FForm.EditID->HelpText(), "");
    EXPECT_EQ(FForm.EditPW->text(), "pw");
}

// The Tab order follows the TabOrder properties. The label is never reached, the config button is
// left out by TabStop false, and the start button takes part only while enabled.
TEST_F(MainFormTest, KeyboardFollowsTheSkin) {
    test::TRecordingApplication recorder;
    Load(Root({
        Component("TuStartBtton", "start", {{"TabOrder", Int(2)}, {"Width", Int(40)}}),
        Component("TuIDEdit", "account", {{"TabOrder", Int(0)}}),
        Component("TuTreeView", "tree", {{"TabOrder", Int(3)}}),
        Component("TuLable", "label"),
        Component("TuConfigButton", "config",
                  {{"TabOrder", Int(4)}, {"TabStop", test::Bool(false)}}),
        Component("TuPWEdit", "password", {{"TabOrder", Int(1)}}),
    }));
    // The start button's Application is swapped for the recorder, so Return presses in the inputs
    // show up as recorded StartGame calls.
    static_cast<TuImageButton*>(Find("start"))->Application = &recorder;
    FApp.SetMainForm(&FForm);
    // The server tree is filled with entries before the focus steps below, which pass through the
    // tree.
    FForm.FillServerTree({{true, "group", -1, true}, {false, "one", 0, true}}, 1);
    // QApplication::focusWidget only reports a widget in the active window, so the form is shown
    // and made active before focus is set.
    FForm.show();
    QApplication::setActiveWindow(&FForm);
    Find("account")->setFocus();

    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // The start button is still disabled: Tab passes it by.
    EXPECT_EQ(order, QStringList({"account", "password", "tree", "account"}));

    // Once enabled, the start button (TabOrder 2) joins the cycle between the password edit (1)
    // and the tree (3).
    FApp.SetButtonsEnabled(true);
    order = {"account"};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, QStringList({"account", "password", "start", "tree", "account"}));

    // Focused buttons and the tree carry a mark.
    for (const char* name : {"start", "tree"}) {
        QWidget* control = Find(name);
        Find("account")->setFocus();
        // grab renders the control; an image taken unfocused is compared with one taken focused,
        // to show that focus changes how it paints.
        const QImage unfocused = control->grab().toImage();
        control->setFocus();
        EXPECT_NE(control->grab().toImage(), unfocused) << name;
    }

    // Return in either input is expected to start the game through the start button. Enter while
    // the button is disabled does nothing, so the count stays at 2.
    for (const char* input : {"account", "password"})
        QTest::keyClick(Find(input), Qt::Key_Return);
    EXPECT_EQ(recorder.Calls, std::vector<std::string>({"StartGame", "StartGame"}));
    FApp.SetButtonsEnabled(false);
    QTest::keyClick(Find("account"), Qt::Key_Enter);
    EXPECT_EQ(recorder.Calls.size(), 2u); // not while the start button is disabled
}

TEST(CentredOver, RoundsTowardZero) {
    // The window is centred over the rectangle using integer division. x = 100+(867−258)/2 =
    // 100+304 and y = 50+(461−169)/2 = 196. In the second case (100−301)/2 = −100.5 becomes −100,
    // and (100−101)/2 = −0.5 becomes 0.
    EXPECT_EQ(CentredOver(QRect(100, 50, 867, 461), QSize(258, 169)), QPoint(404, 196));
    EXPECT_EQ(CentredOver(QRect(0, 0, 100, 100), QSize(301, 101)), QPoint(-100, 0));
}

TEST(KeptOnScreen, TheWholeWindowOrAtLeastItsTopLeftStaysOnTheScreen) {
    // In the third case the window is pulled back to 1280−867 = 413 and 800−461 = 339. A window
    // larger than the screen goes to the screen's top-left. On the offset screen, x 1000 and y 0
    // are raised to its origin, 1280 and 24.
    const struct {
        QRect Screen, Window;
        QPoint Expected;
    } cases[] = {
        {{0, 0, 1280, 800}, {206, 169, 867, 461}, {206, 169}},    // fits: unchanged
        {{0, 0, 1280, 800}, {-30, -5, 867, 461}, {0, 0}},         // pulled in at the left and top
        {{0, 0, 1280, 800}, {900, 700, 867, 461}, {413, 339}},    // and at the right and bottom
        {{0, 0, 640, 400}, {-113, -30, 867, 461}, {0, 0}},        // 1280x800 at scale 2: too big
        {{1280, 24, 1024, 744}, {1000, 0, 867, 461}, {1280, 24}}, // a second screen with a panel
    };
    // The window's position is streamed with each failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(KeptOnScreen(c.Screen, c.Window), c.Expected)
            << c.Window.x() << "," << c.Window.y();
}

} // namespace
} // namespace tarn
