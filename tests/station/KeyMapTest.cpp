/*
 * Checks the pure key mapping: MapKeyDown and MapKeyUp take a KeyContext (current tab, whether
 * Start and Stop are enabled, page and focus flags), a Qt key code and its modifiers, and return a
 * KeyResult. The result holds the ordered actions, whether the key is consumed, and the tab after
 * the key. Each test starts from Ctx, changes single context fields, and checks which actions
 * appear or disappear.
 */
#include <gtest/gtest.h>

#include "station/KeyMap.h"

using namespace kvn;

namespace {
// Both run buttons are enabled so that keys gated on them are not filtered out; a test that needs
// them off clears them on its own copy.
KeyContext Ctx(MainTab tab) {
    KeyContext c;
    c.tab = tab;
    c.startEnabled = true;
    c.stopEnabled = true;
    return c;
}
} // namespace

TEST(KeyMap, RunTabFunctionKeys) {
    // On the Automatic tab each of these plain function keys yields exactly one action and is
    // consumed.
    const std::pair<int, KeyAction> cases[] = {{Qt::Key_F2, KeyAction::Start},
                                               {Qt::Key_F3, KeyAction::Stop},
                                               {Qt::Key_F4, KeyAction::Hold},
                                               {Qt::Key_F7, KeyAction::ToggleParkX},
                                               {Qt::Key_F8, KeyAction::ToggleParkY},
                                               {Qt::Key_F9, KeyAction::LoadRunListDialog},
                                               {Qt::Key_F10, KeyAction::SaveRunListDialog}};
    for (const auto& [key, action] : cases) {
        const auto r = MapKeyDown(Ctx(MainTab::Automatic), key, Qt::NoModifier);
        // ASSERT rather than EXPECT, so r.actions[0] is never read from an empty vector; the key
        // code is printed on failure.
        ASSERT_EQ(r.actions.size(), 1u) << key;
        EXPECT_EQ(r.actions[0], action);
        EXPECT_TRUE(r.consumed);
    }
    auto off = Ctx(MainTab::Automatic);
    // With both buttons disabled, F2 and F3 yield no action at all rather than a disabled one.
    off.startEnabled = off.stopEnabled = false;
    EXPECT_TRUE(MapKeyDown(off, Qt::Key_F2, Qt::NoModifier).actions.empty());
    EXPECT_TRUE(MapKeyDown(off, Qt::Key_F3, Qt::NoModifier).actions.empty());
    // Other modifiers than Shift alone still reach the plain rows.
    EXPECT_TRUE(
        MapKeyDown(Ctx(MainTab::Automatic), Qt::Key_F2, Qt::ControlModifier).Has(KeyAction::Start));
}

TEST(KeyMap, FeedOverrideKeysOnTheAutomaticTabOnly) {
    struct Case {
        MainTab tab;
        int key;
        Qt::KeyboardModifiers mods;
        bool slower, faster;
    };
    // The override needs Control, and Plus and Equal both speed up. An added Keypad flag still
    // counts but an added Alt does not. A bare Minus stays unconsumed so the run list receives it,
    // and the Manual tab ignores the combination.
    const Case cases[] = {
        {MainTab::Automatic, Qt::Key_Minus, Qt::ControlModifier, true, false},
        {MainTab::Automatic, Qt::Key_Plus, Qt::ControlModifier, false, true},
        {MainTab::Automatic, Qt::Key_Equal, Qt::ControlModifier, false, true},
        {MainTab::Automatic, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, true, false},
        {MainTab::Automatic, Qt::Key_Minus, Qt::NoModifier, false, false}, // typed into the list
        {MainTab::Automatic, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier, false, false},
        {MainTab::Manual, Qt::Key_Minus, Qt::ControlModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.tab) << " key " << c.key);
        const auto r = MapKeyDown(Ctx(c.tab), c.key, c.mods);
        EXPECT_EQ(r.Has(KeyAction::FeedSlower), c.slower);
        EXPECT_EQ(r.Has(KeyAction::FeedFaster), c.faster);
        // A key is consumed exactly when it produced an override action.
        EXPECT_EQ(r.consumed, c.slower || c.faster);
    }
}

TEST(KeyMap, ShiftRows) {
    auto r = MapKeyDown(Ctx(MainTab::Automatic), Qt::Key_F7, Qt::ShiftModifier);
    // The order matters: Shift+F7 first focuses the run list and then toggles run-once.
    EXPECT_EQ(r.actions, (std::vector{KeyAction::FocusRunList, KeyAction::ToggleRunOnce}));
    r = MapKeyDown(Ctx(MainTab::Automatic), Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(r.actions, (std::vector{KeyAction::FocusRunList})) << "Shift+F2 does not start";
    // Shift+F5 initialises the controller on every one of the four tabs.
    for (MainTab t : {MainTab::Automatic, MainTab::Manual, MainTab::Parameters, MainTab::System}) {
        r = MapKeyDown(Ctx(t), Qt::Key_F5, Qt::ShiftModifier);
        EXPECT_TRUE(r.Has(KeyAction::InitController));
    }
    // Run-once belongs to the Automatic tab, and F5 without Shift never initialises.
    EXPECT_FALSE(MapKeyDown(Ctx(MainTab::Manual), Qt::Key_F7, Qt::ShiftModifier)
                     .Has(KeyAction::ToggleRunOnce));
    EXPECT_FALSE(MapKeyDown(Ctx(MainTab::Manual), Qt::Key_F5, Qt::NoModifier)
                     .Has(KeyAction::InitController));
}

// System is the last tab and Automatic the first: stepping past either end gives no action and
// leaves r.tab unchanged. A step that succeeds reports NextTab together with the new tab.
TEST(KeyMap, TabKeysStopAtTheEnds) {
    auto r = MapKeyDown(Ctx(MainTab::System), Qt::Key_F12, Qt::NoModifier);
    EXPECT_TRUE(r.actions.empty());
    EXPECT_EQ(r.tab, MainTab::System);
    r = MapKeyDown(Ctx(MainTab::Automatic), Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(r.actions.empty());
    r = MapKeyDown(Ctx(MainTab::Automatic), Qt::Key_F12, Qt::NoModifier);
    EXPECT_EQ(r.tab, MainTab::Manual);
    EXPECT_EQ(r.actions, (std::vector{KeyAction::NextTab}));
}

TEST(KeyMap, ManualTab) {
    auto c = Ctx(MainTab::Manual);
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_F2, Qt::NoModifier).Has(KeyAction::SetPoint));
    EXPECT_FALSE(MapKeyDown(c, Qt::Key_F2, Qt::NoModifier).Has(KeyAction::Start));
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_Space, Qt::NoModifier).Has(KeyAction::ManualStop));
    // Space gives ManualStop yet stays unconsumed, so the key is also passed on.
    EXPECT_FALSE(MapKeyDown(c, Qt::Key_Space, Qt::NoModifier).consumed);
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_F8, Qt::NoModifier).Has(KeyAction::NextXyzPage));
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_Up, Qt::ControlModifier).Has(KeyAction::KeyboardJog));
    EXPECT_FALSE(MapKeyDown(c, Qt::Key_Up, Qt::NoModifier).Has(KeyAction::KeyboardJog));
    EXPECT_TRUE(MapKeyUp(c, Qt::Key_Up, Qt::NoModifier).Has(KeyAction::JogStop));
    c.xyzPage = 2;
    // Keyboard jog with Ctrl+arrow works on XYZ page 0 and not on page 2, and it also needs Start
    // enabled.
    EXPECT_FALSE(MapKeyDown(c, Qt::Key_Up, Qt::ControlModifier).Has(KeyAction::KeyboardJog));
    c.xyzPage = 0;
    c.startEnabled = false;
    EXPECT_FALSE(MapKeyDown(c, Qt::Key_Up, Qt::ControlModifier).Has(KeyAction::KeyboardJog));
    EXPECT_TRUE(MapKeyUp(c, Qt::Key_Up, Qt::NoModifier).actions.empty());

    // With the axes page off, T and M pick the output modes and F7 no longer pages back. Focus on
    // the command line silences T so the letter can be typed there.
    c = Ctx(MainTab::Manual);
    c.manualAxesPage = false;
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_T, Qt::NoModifier).Has(KeyAction::OutputToggleMode));
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_M, Qt::NoModifier).Has(KeyAction::OutputMomentaryMode));
    EXPECT_FALSE(MapKeyDown(c, Qt::Key_F7, Qt::NoModifier).Has(KeyAction::PrevXyzPage));
    c.commandLineFocus = true;
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_T, Qt::NoModifier).actions.empty());
}

// F7 pages the machine offsets only while that page is shown; otherwise it maps to nothing on the
// Parameters tab.
TEST(KeyMap, ParameterAndSystemPages) {
    auto c = Ctx(MainTab::Parameters);
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_F9, Qt::NoModifier).Has(KeyAction::PrevParamPage));
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_F7, Qt::NoModifier).actions.empty());
    c.machineOffsetsPage = true;
    EXPECT_TRUE(MapKeyDown(c, Qt::Key_F7, Qt::NoModifier).Has(KeyAction::PrevMofsPage));
    EXPECT_TRUE(MapKeyDown(Ctx(MainTab::System), Qt::Key_F10, Qt::NoModifier)
                    .Has(KeyAction::NextSystemPage));
}
