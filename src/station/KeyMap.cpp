/*
 * Turns a key press or release into the ordered actions the main window carries out, given the
 * tab, pages and button states in KeyContext. MapKeyDown treats Shift alone as its own layer and
 * returns early. Otherwise it moves the tab for F11 or F12 and then lets TabKeys add the keys of
 * the resulting tab. MapKeyUp only ends a keyboard jog.
 */
#include "station/KeyMap.h"

#include <algorithm>

namespace kvn {

bool KeyResult::Has(KeyAction a) const {
    return std::find(actions.begin(), actions.end(), a) != actions.end();
}

namespace {

bool IsArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Only the X Y (0) and Z (1) pages of the Manual axes page jog from the keyboard.
bool OnJogPage(const KeyContext& ctx) {
    return ctx.tab == MainTab::Manual && ctx.manualAxesPage &&
           (ctx.xyzPage == 0 || ctx.xyzPage == 1);
}

// Reads the tab from r.tab, which is the tab after any F11/F12 move, while the page and button
// flags still come from ctx.
void TabKeys(const KeyContext& ctx, int key, Qt::KeyboardModifiers mods, KeyResult& r) {
    auto add = [&r](KeyAction a) { r.actions.push_back(a); };
    switch (r.tab) {
    case MainTab::Automatic:
        if (key == Qt::Key_F2 && ctx.startEnabled) add(KeyAction::Start);
        if (key == Qt::Key_F3 && ctx.stopEnabled) add(KeyAction::Stop);
        if (key == Qt::Key_F4 && ctx.holdEnabled) add(KeyAction::Hold);
        if (key == Qt::Key_F7) add(KeyAction::ToggleParkX);
        if (key == Qt::Key_F8) add(KeyAction::ToggleParkY);
        if (key == Qt::Key_F9 && ctx.loadEnabled) add(KeyAction::LoadRunListDialog);
        if (key == Qt::Key_F10) add(KeyAction::SaveRunListDialog);
        if (key == Qt::Key_F5) add(KeyAction::Preview);
        // Control must be the only held modifier here, so Ctrl+Shift+- does nothing. The key is
        // consumed so that the focused control does not also see it.
        if (mods == Qt::ControlModifier && key == Qt::Key_Minus) {
            add(KeyAction::FeedSlower);
            r.consumed = true;
        }
        if (mods == Qt::ControlModifier && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
            add(KeyAction::FeedFaster);
            r.consumed = true;
        }
        break;
    case MainTab::Manual:
        if (key == Qt::Key_Space) add(KeyAction::ManualStop);
        if (key == Qt::Key_F9) add(KeyAction::PrevManualPage);
        if (key == Qt::Key_F10) add(KeyAction::NextManualPage);
        if (key == Qt::Key_F2) add(KeyAction::SetPoint);
        // T and M only switch output modes on the Digital I/O page, and not while the command line
        // takes letters.
        if (!ctx.manualAxesPage && !ctx.commandLineFocus) {
            if (key == Qt::Key_T) add(KeyAction::OutputToggleMode);
            if (key == Qt::Key_M) add(KeyAction::OutputMomentaryMode);
        }
        if (ctx.manualAxesPage) {
            if (key == Qt::Key_F7) add(KeyAction::PrevXyzPage);
            if (key == Qt::Key_F8) add(KeyAction::NextXyzPage);
        }
        // This test only needs Control among the held modifiers, so Ctrl+Shift with an arrow jogs
        // as well.
        if (OnJogPage(ctx) && (mods & Qt::ControlModifier) && ctx.startEnabled && IsArrow(key))
            add(KeyAction::KeyboardJog);
        break;
    case MainTab::Parameters:
        if (key == Qt::Key_F9) add(KeyAction::PrevParamPage);
        if (key == Qt::Key_F10) add(KeyAction::NextParamPage);
        if (ctx.machineOffsetsPage) {
            if (key == Qt::Key_F7) add(KeyAction::PrevMofsPage);
            if (key == Qt::Key_F8) add(KeyAction::NextMofsPage);
        }
        break;
    case MainTab::System:
        if (key == Qt::Key_F9) add(KeyAction::PrevSystemPage);
        if (key == Qt::Key_F10) add(KeyAction::NextSystemPage);
        break;
    }
}

} // namespace

KeyResult MapKeyDown(const KeyContext& ctx, int key, Qt::KeyboardModifiers mods) {
    KeyResult r;
    r.tab = ctx.tab;
    // A function key is consumed even when it maps to no action.
    r.consumed = key >= Qt::Key_F1 && key <= Qt::Key_F12;
    // The keypad flag says where a key sits, not what the operator holds.
    const Qt::KeyboardModifiers held = mods & ~Qt::KeypadModifier;
    // With Shift alone held, any key on Automatic focuses the run list, and Shift+F5 initialises
    // the controller on any tab; no other mapping applies.
    if (held == Qt::ShiftModifier) {
        if (ctx.tab == MainTab::Automatic) {
            r.actions.push_back(KeyAction::FocusRunList);
            if (key == Qt::Key_F7) r.actions.push_back(KeyAction::ToggleRunOnce);
        }
        if (key == Qt::Key_F5) {
            r.actions.push_back(KeyAction::InitController);
            r.actions.push_back(KeyAction::FocusManualStop);
        }
        return r;
    }
    // Tabs step through the enum order and stop at the ends. For example, F12 on Parameters (2)
    // gives System (3), while F12 on System adds nothing.
    if (key == Qt::Key_F11 && r.tab != MainTab::Automatic) {
        r.tab = static_cast<MainTab>(static_cast<int>(r.tab) - 1);
        r.actions.push_back(KeyAction::PrevTab);
    } else if (key == Qt::Key_F12 && r.tab != MainTab::System) {
        r.tab = static_cast<MainTab>(static_cast<int>(r.tab) + 1);
        r.actions.push_back(KeyAction::NextTab);
    }
    TabKeys(ctx, key, held, r);
    return r;
}

// Modifiers are ignored, so the jog stops even when Ctrl is let go before the arrow.
KeyResult MapKeyUp(const KeyContext& ctx, int key, Qt::KeyboardModifiers) {
    KeyResult r;
    r.tab = ctx.tab;
    if (IsArrow(key) && ctx.tab == MainTab::Manual && ctx.manualAxesPage && ctx.startEnabled)
        r.actions.push_back(KeyAction::JogStop);
    return r;
}

} // namespace kvn
