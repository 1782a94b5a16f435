#pragma once
// The keyboard map of the main window: which action a key stands for, given the tab and
// page that show. The window forwards every key here and carries out what comes back.
#include <QtCore/qnamespace.h>

#include <vector>

namespace kvn {

enum class MainTab : int { Automatic = 0, Manual = 1, Parameters = 2, System = 3 };

enum class KeyAction {
    FocusRunList,
    ToggleRunOnce,
    InitController, // controller initialisation with "LOADER", normal motion
    FocusManualStop,
    PrevTab,
    NextTab,
    Start,
    Stop,
    Hold,
    ToggleParkX,
    ToggleParkY,
    LoadRunListDialog,
    SaveRunListDialog,
    ManualStop,
    PrevManualPage,
    NextManualPage,
    SetPoint,
    OutputToggleMode,
    OutputMomentaryMode,
    PrevXyzPage,
    NextXyzPage,
    KeyboardJog, // Ctrl with an arrow key: the key itself says the axis and direction
    JogStop,
    PrevParamPage,
    NextParamPage,
    PrevMofsPage,
    NextMofsPage,
    PrevSystemPage,
    NextSystemPage,
    Preview,    // the preview window of the active run-list entry
    FeedSlower, // the feed-rate override of a run 10 % down (Ctrl and -)
    FeedFaster, // and up (Ctrl and +, or Ctrl and = where + needs Shift)
};

struct KeyContext {
    MainTab tab = MainTab::Automatic;
    bool manualAxesPage = true;      // Manual tab shows "Axis (f9)" (else "Digital I/O (f10)")
    int xyzPage = 0;                 // 0 "X Y", 1 "Z ", 2 "Dynamic XY", 3 "Open Loop"
    bool machineOffsetsPage = false; // Parameters tab shows "Machine Offsets"
    bool commandLineFocus = false;   // the manual command line has the focus
    bool startEnabled = false;
    bool stopEnabled = false;
    bool holdEnabled = true;
    bool loadEnabled = true; // the run list's "Load (f9)"; off while a list runs
};

struct KeyResult {
    std::vector<KeyAction> actions;   // in the order they are to be carried out
    MainTab tab = MainTab::Automatic; // the tab after F11/F12
    bool consumed = false;            // F1..F12 never reach the focused control
    bool Has(KeyAction a) const;
};

KeyResult MapKeyDown(const KeyContext& ctx, int key, Qt::KeyboardModifiers mods);
// Key up: only the arrow keys of the keyboard jog mean something.
KeyResult MapKeyUp(const KeyContext& ctx, int key, Qt::KeyboardModifiers mods);

} // namespace kvn
