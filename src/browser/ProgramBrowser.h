#pragma once
// "Program Selection": a list of program directories, the part programs of the chosen one
// with a summary of the selected program, the hand-over of a program (and a field code)
// into the run list's active row, and moving files between directories through the
// clipboard folder "ClipBrd" in the home directory. The window only shows this object.
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Grid.h"

namespace kvn {

class BrowserHost;
class OperatorPrompts;

inline constexpr int kPrgPathsRows = 100;
inline constexpr const char* kDriveNotReady = " Drive Not Ready";
inline constexpr const char* kInvalidPath = " Invalid Path";

class ProgramBrowser {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    ProgramBrowser(BrowserHost& host, OperatorPrompts& prompts);

    // Tests replace the clock of the hand-over wait.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Tests replace the drive test (a root that cannot be read is hard to come by).
    void SetDriveTest(std::function<bool(const std::string&)> ready) {
        driveReady_ = std::move(ready);
    }

    // ---- The window's life -----------------------------------------------------------------
    // Loading the window: the directory list from "ProgPaths" in the home directory.
    void Load();
    // Every showing: the clipboard folder (created when missing), then the remembered row
    // of the directory list as if clicked.
    void Activate();
    // Done: remembers the row, saves the directory list, hands the run list back. The window
    // closes afterwards (Closing).
    void Done();
    // Any close (Done, Escape in the program list, the close box).
    void Closing();

    // ---- Directory list ----------------------------------------------------------------------
    Grid& PrgPaths() { return prgPaths_; }
    const std::string& PPath() const { return pPath_; }
    void ClickPath(int row);          // a click on a cell of the list
    void LeavePath(int row, int col); // the active cell moves to (row, col)
    void EnterPath() { ChkPath(); }
    void AskDeletePath();                     // right mouse button
    void SetPathCell(const std::string& dir); // the directory dialog's choice for the active row
    // Checks the active row's directory, offering to create it when it is missing.
    bool ChkPath();
    int RememberedRow() const { return rememberedRow_; }

    // ---- Program list -------------------------------------------------------------------------
    const std::vector<std::string>& Progs() const { return progs_; }
    bool Listing() const { return listing_; } // false: the list is blanked
    const std::string& ProgsDir() const { return progsDir_; }
    void RefreshProgs();
    // A click on an entry: it becomes the current one and FData shows its summary.
    void SelectProgram(const std::string& name);
    // The entries selected for the Edit menu (the current one is usually among them).
    void SetSelection(std::set<std::string> names);
    const std::set<std::string>& Selection() const { return selected_; }
    const std::string& Current() const { return current_; }
    bool AnySelected() const { return !selected_.empty(); }
    const std::string& FData() const { return fData_; }

    // ---- Into the run list ----------------------------------------------------------------------
    enum class ApplyResult { None, Applied, Close };
    // Enter (13) writes the current program into the run list's active row and moves on a
    // row; Escape (27) asks for the window to close.
    ApplyResult Apply(int key);
    // Field button n (0..5: S A T R N M): the field code, then Apply with Enter.
    void ApplyField(int n);

    // ---- Clipboard folder and the Edit menu ---------------------------------------------------
    std::string ClipDir() const; // AppDir + "ClipBrd" + separator
    const std::vector<std::string>& FileBox() const { return fileBox_; }
    void RefreshFileBox();
    // Copies the selection into the emptied clipboard; the names copied before any error.
    std::vector<std::string> CopySelected();
    // Deletes the selection from the listed directory; false after an error.
    bool DelSelected();
    void Cut();
    void Copy();
    void Delete(); // asks first
    void Paste();

  private:
    void SetPPath(std::string text);
    void Blank();                            // the "Psalm83.18" pattern: an empty list
    bool PointProgs(const std::string& dir); // false: " Invalid Path"
    void ShowCell(int row);
    bool Ask(const std::string& text, const std::string& title);
    void Tell(const std::string& text);
    bool HasTargetDir() const;
    bool DeleteFiles(const std::vector<std::string>& names);

    BrowserHost& host_;
    OperatorPrompts& prompts_;
    Clock clock_;
    std::function<bool(const std::string&)> driveReady_;

    Grid prgPaths_;
    int rememberedRow_ = 1;
    std::string pPath_;
    std::string progsDir_;
    bool listing_ = false;
    std::vector<std::string> progs_;
    std::set<std::string> selected_;
    std::string current_;
    std::string fData_;
    std::vector<std::string> fileBox_;
};

} // namespace kvn
