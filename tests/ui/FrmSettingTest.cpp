/*
 * Builds a display settings dialog from a display state and a list of display modes, then checks
 * what it shows and what it writes back. The constructor fills the size list from the modes, and
 * LoadConfig puts the state into the controls and picks a size. Only an OK ending, by button or
 * Return, copies the controls back into the state the dialog was built on; Cancel, Escape and
 * closing leave it as it was. Widgets are found by object name through Child. One fixture points
 * XDG_CACHE_HOME at a temporary folder around a save and reload of the settings.
 */
#include "ui/dialogs/FrmSetting.h"

#include "WidgetLookup.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tarn {
namespace {

// Nine modes include 1920x1080 at two rates, which must collapse to one entry, and 640x480, which
// is too small to list.
const std::vector<TDisplayMode> kTypicalModes = {
    {1920, 1080, 32, 60}, {1920, 1080, 32, 50}, {1600, 900, 32, 60},
    {1366, 768, 32, 60},  {1280, 1024, 32, 60}, {1280, 720, 32, 60},
    {1024, 768, 32, 60},  {800, 600, 32, 60},   {640, 480, 32, 60},
};

using test::Child;

// Reads the size combobox items in their shown order.
QStringList SizeList(const TFrmSetting& dialog) {
    auto* box = Child<QComboBox>(dialog, "cbbScreenSize");
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST(FrmSetting, SizeListComesFromTheDisplayModes) {
    const struct {
        const char* Name;
        std::vector<TDisplayMode> Modes;
        QStringList Expected;
    } cases[] = {
        {"no modes", {}, {"800x600", "1024x768"}},
        {"only 640 pixels or less",
         {{640, 480, 32, 60}, {320, 200, 8, 70}},
         {"800x600", "1024x768"}},
        {"depth and rate collapse",
         {{1280, 1024, 32, 60}, {1280, 1024, 16, 60}, {1280, 1024, 32, 75}, {641, 480, 8, 60}},
         {"641x480", "1280x1024"}},
        {"sorted by width then height",
         {{1920, 1080, 32, 60},
          {1280, 1024, 32, 60},
          {1280, 720, 32, 60},
          {1600, 900, 32, 60},
          {1280, 800, 32, 60}},
         {"1280x720", "1280x800", "1280x1024", "1600x900", "1920x1080"}},
    };
    // Modes 640 pixels wide or less are dropped, and depth and rate are ignored so each size
    // appears once. The rest are sorted by width, then height. If nothing is left, 800x600 and
    // 1024x768 are offered, so 641x480 is listed where 640x480 is not.
    for (const auto& c : cases) {
        TDisplayState state;
        TFrmSetting dialog(state, c.Modes);
        EXPECT_EQ(SizeList(dialog), c.Expected) << c.Name;
    }
}

TEST(FrmSetting, LoadConfigSelectsTheDisplaySizeOrAFallback) {
    const struct {
        const char* Name;
        std::vector<TDisplayMode> Modes;
        QString Expected;
    } cases[] = {
        {"offered", kTypicalModes, "1366x768"},
        {"not offered",
         {{1280, 720, 32, 60}, {1024, 768, 32, 60}, {1920, 1080, 32, 60}},
         "1024x768"},
        {"neither offered", {{1920, 1080, 32, 60}, {1280, 720, 32, 60}}, "1280x720"},
    };
    for (const auto& c : cases) {
        TDisplayState state;
        state.DisplayWidth = 1366;
        state.DisplayHeight = 768;
        TFrmSetting dialog(state, c.Modes);
        // LoadConfig selects the state's 1366x768 when it is listed, otherwise 1024x768. When
        // neither is listed it selects the first entry, which is 1280x720 in the third case since
        // it sorts before 1920x1080.
        dialog.LoadConfig(state);
        EXPECT_EQ(Child<QComboBox>(dialog, "cbbScreenSize")->currentText(), c.Expected) << c.Name;
    }
}

TEST(FrmSetting, OkCopiesTheControlsIntoTheState) {
    const std::pair<const char*, std::function<void(TFrmSetting&)>> endings[] = {
        {"OK button",
         [](TFrmSetting& d) {
             QTest::mouseClick(Child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
         }},
        {"Return key", [](TFrmSetting& d) { QTest::keyClick(&d, Qt::Key_Return); }},
    };
    for (const auto& [name, end] : endings) {
        TDisplayState state;
        state.RememberedAccount = "玩家";
        // FullScreen false shows as chkWindow checked, so unchecking that box below makes
        // FullScreen true.
        state.FullScreen = false;
        TFrmSetting dialog(state, kTypicalModes);
        dialog.LoadConfig(state);
        dialog.show();
        EXPECT_TRUE(Child<QCheckBox>(dialog, "chkWindow")->isChecked()) << name;
        Child<QCheckBox>(dialog, "chkWindow")->setChecked(false);
        Child<QCheckBox>(dialog, "chkVBlank")->setChecked(false);
        Child<QCheckBox>(dialog, "chk3D")->setChecked(false);
        Child<QComboBox>(dialog, "cbbScreenSize")->setCurrentText("1280x720");
        end(dialog);

        EXPECT_EQ(dialog.result(), QDialog::Accepted) << name;
        TDisplayState expected;
        expected.RememberedAccount = "玩家";
        expected.FullScreen = true;
        expected.VerticalSync = false;
        expected.Acceleration3D = false;
        // ClassicInterface comes back false whatever the box shows. RememberedAccount passes
        // through unchanged, so OK touches only the display fields.
        expected.ClassicInterface = false;
        expected.DisplayWidth = 1280;
        expected.DisplayHeight = 720;
        EXPECT_EQ(state, expected) << name;
    }
}

TEST(FrmSetting, CancelInAnyFormLeavesTheStateAlone) {
    const std::pair<const char*, std::function<void(TFrmSetting&)>> endings[] = {
        {"Cancel button",
         [](TFrmSetting& d) {
             QTest::mouseClick(Child<QPushButton>(d, "BitBtn2"), Qt::LeftButton);
         }},
        {"Escape key", [](TFrmSetting& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window closed", [](TFrmSetting& d) { d.close(); }},
    };
    // Every ending must hide the dialog and report Rejected. The state must still equal a default
    // one even though the controls were changed.
    for (const auto& [name, end] : endings) {
        TDisplayState state;
        TFrmSetting dialog(state, kTypicalModes);
        dialog.LoadConfig(state);
        dialog.show();
        Child<QCheckBox>(dialog, "chkWindow")->setChecked(false);
        Child<QCheckBox>(dialog, "chk3D")->setChecked(false);
        Child<QComboBox>(dialog, "cbbScreenSize")->setCurrentText("1920x1080");
        end(dialog);

        EXPECT_FALSE(dialog.isVisible()) << name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << name;
        EXPECT_EQ(state, TDisplayState{}) << name;
    }
}

// The classic interface box mirrors the state but is disabled, and accepting writes false, so the
// option cannot stay on.
TEST(FrmSetting, ClassicInterfaceCannotBeChosen) {
    TDisplayState state;
    state.ClassicInterface = true;
    TFrmSetting dialog(state, kTypicalModes);
    dialog.LoadConfig(state);
    auto* box = Child<QCheckBox>(dialog, "chkMainI");
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    dialog.accept();
    EXPECT_FALSE(state.ClassicInterface);
}

TEST(FrmSetting, TabOrder) {
    TDisplayState state;
    TFrmSetting dialog(state, kTypicalModes);
    QStringList order;
    QWidget* widget = Child<QCheckBox>(dialog, "chkMainI");
    // The loop walks the focus chain once around from chkMainI, keeping widgets that accept Tab
    // focus. The cap of 20 ends the walk if the chain never returns to the start.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != Child<QCheckBox>(dialog, "chkMainI") && order.size() < 20);
    EXPECT_EQ(order, QStringList({"chkMainI", "chkWindow", "cbbScreenSize", "chkVBlank", "chk3D",
                                  "BitBtn1", "BitBtn2"}));
}

// The home path label is underlined, turns blue on enter and black on leave. Clicking it here
// neither closes the dialog nor changes the state.
TEST(FrmSetting, LinkLabelOnlyChangesColourUnderThePointer) {
    TDisplayState state;
    TFrmSetting dialog(state, kTypicalModes);
    dialog.LoadConfig(state);
    dialog.show();
    auto* label = Child<QLabel>(dialog, "LabHomePath");
    EXPECT_TRUE(label->font().underline());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(label, &enter);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(state, TDisplayState{});
}

class FrmSettingWithFile : public ::testing::Test {
protected:
    // Any existing XDG_CACHE_HOME is kept and the variable is pointed into the test's temporary
    // folder; TearDown restores the old value or unsets it.
    void SetUp() override {
        if (const char* cache = std::getenv("XDG_CACHE_HOME"))
            FSavedCache = cache;
        setenv("XDG_CACHE_HOME", (FHome / "cache").c_str(), 1);
    }
    void TearDown() override {
        if (FSavedCache)
            setenv("XDG_CACHE_HOME", FSavedCache->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    test::TTempFolder FHome;
    std::optional<std::string> FSavedCache;
};

// Full screen chosen in the dialog survives a restart through the settings file; 3D and the
// display size are not kept there and start from their initial values again.
TEST_F(FrmSettingWithFile, FullScreenIsKeptForTheNextStart) {
    TDisplayState state;
    TFrmSetting dialog(state, kTypicalModes);
    dialog.LoadConfig(state);
    Child<QCheckBox>(dialog, "chkWindow")->setChecked(false);
    Child<QCheckBox>(dialog, "chk3D")->setChecked(false);
    Child<QComboBox>(dialog, "cbbScreenSize")->setCurrentText("1920x1080");
    dialog.accept();
    // The 1920x1080 chosen in the dialog is not kept in the file, so the reloaded state still has
    // the default 1024x768.
    ASSERT_TRUE(SaveLocalSettings("Quillon", state));

    TDisplayState next;
    LoadLocalSettings("Quillon", next);
    EXPECT_TRUE(next.FullScreen);
    EXPECT_TRUE(next.Acceleration3D);
    EXPECT_EQ(next.DisplayWidth, 1024);
    EXPECT_EQ(next.DisplayHeight, 768);
}

// Renders the dialog for the player's guide and for a look by eye.
TEST(FrmSetting, Screenshot) {
    TDisplayState state;
    TFrmSetting dialog(state, kTypicalModes);
    dialog.LoadConfig(state);
    dialog.show();
    const QPixmap picture = dialog.grab();
    // The size is compared in device-independent pixels so the check holds at any device pixel
    // ratio. The picture goes to the screenshot folder the build defines.
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(258, 169));
    EXPECT_TRUE(picture.save(QStringLiteral(TARN_SCREENSHOT_FOLDER "/frmsetting.png")));
}

} // namespace
} // namespace tarn
