// The directory list, the program list with its summary, and the hand-over into the run list.
#include "browser/ProgramBrowser.h"

#include <algorithm>
#include <filesystem>

#include "browser/BrowserHost.h"
#include "browser/ProgramFiles.h"
#include "config/Config.h"
#include "config/Settings.h"
#include "controller/OperatorPrompts.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "runlist/RunList.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace fs = std::filesystem;

namespace kvn {

namespace {
bool IsDir(const std::string& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}
} // namespace

ProgramBrowser::ProgramBrowser(BrowserHost& host, OperatorPrompts& prompts)
    : host_(host), prompts_(prompts), clock_([] { return std::chrono::steady_clock::now(); }),
      driveReady_(RootReadable), prgPaths_(kPrgPathsRows, 1) {
    prgPaths_.SetText(0, 1, "Program Paths");
}

void ProgramBrowser::Load() {
    if (LoadGridFile(prgPaths_, AppDir() + "ProgPaths")) return;
    // A home without a directory list yet (a fresh one): start from its program folder, so
    // that the first opening shows programs rather than nothing.
    std::string programs = ProgramsPath();
    if (programs.empty() || prgPaths_.Rows() < 1 || !Trim(prgPaths_.Text(1, 1)).empty()) return;
    std::error_code ec;
    const fs::path dir = fs::absolute(fs::path(AppDir()) / HostPath(programs), ec);
    if (ec || !IsDir(dir.string())) return;
    prgPaths_.SetText(1, 1, AddBackslash(dir.lexically_normal().string()));
}

void ProgramBrowser::Activate() {
    const std::string clip = ClipDir();
    if (!IsDir(clip)) {
        std::error_code ec;
        fs::create_directories(clip, ec);
        if (ec) Tell("Cannot create the clipboard folder " + clip + ": " + ec.message());
    }
    RefreshFileBox();
    int row = rememberedRow_;
    if (row < 1 || row > prgPaths_.Rows()) row = 1;
    ClickPath(row);
}

void ProgramBrowser::Done() {
    rememberedRow_ = prgPaths_.ActiveRow();
    SaveGridFile(prgPaths_, AppDir() + "ProgPaths");
    host_.EnableStartWhenIdle();
    Grid& rl = host_.RunList();
    if (TrimLeft(rl.Text(rl.ActiveRow(), ColProgram)).empty()) {
        rl.SetActive(1, rl.ActiveCol());
        host_.ScrollRunListTo(1);
    }
    host_.RunListChanged();
}

void ProgramBrowser::Closing() {
    Grid& rl = host_.RunList();
    rl.SetActive(rl.ActiveRow(), ColProgram);
    host_.RunListChanged();
}

// ---- Directory list ------------------------------------------------------------------------

// An absolute path shown without its final separator gets one (the error texts start with
// a blank and stay as they are).
void ProgramBrowser::SetPPath(std::string text) {
    if (IsAbsolutePath(text) && text.back() != '/' && text.back() != '\\') text.push_back(kPathSep);
    pPath_ = std::move(text);
}

void ProgramBrowser::Blank() {
    listing_ = false;
    progs_.clear();
    selected_.clear();
    current_.clear();
}

bool ProgramBrowser::PointProgs(const std::string& dir) {
    const std::string p = HostPath(Trim(dir));
    // A relative path would be taken from wherever the process happens to stand.
    if (!IsAbsolutePath(p) || !IsDir(p)) {
        SetPPath(kInvalidPath);
        Blank();
        return false;
    }
    if (AddBackslash(p) != progsDir_) {
        selected_.clear();
        current_.clear();
    }
    progsDir_ = AddBackslash(p);
    listing_ = true;
    SetPPath(progsDir_);
    RefreshProgs();
    return true;
}

void ProgramBrowser::ShowCell(int row) {
    const std::string& text = prgPaths_.Text(row, 1);
    if (Trim(text).empty())
        Blank(); // the last directory stays in PPath
    else
        PointProgs(text);
}

void ProgramBrowser::ClickPath(int row) {
    if (row < 1 || row > prgPaths_.Rows()) return;
    prgPaths_.SetActive(row, 1);
    if (!ChkPath()) return;
    SetPPath(progsDir_);
    ShowCell(prgPaths_.ActiveRow());
}

void ProgramBrowser::LeavePath(int row, int col) {
    if (row < 1 || col < 1 || row > prgPaths_.Rows()) return;
    SetPPath(progsDir_);
    prgPaths_.SetActive(row, col);
    ShowCell(row);
}

void ProgramBrowser::AskDeletePath() {
    if (Ask("Delete This Path?", "Path Querry")) prgPaths_.DeleteRow(prgPaths_.ActiveRow());
}

void ProgramBrowser::SetPathCell(const std::string& dir) {
    prgPaths_.SetText(prgPaths_.ActiveRow(), 1, dir);
}

bool ProgramBrowser::ChkPath() {
    const int row = prgPaths_.ActiveRow();
    std::string p = HostPath(Trim(prgPaths_.Text(row, 1)));
    if (!IsAbsolutePath(p)) return false;
    p = AddBackslash(p);
    if (!driveReady_(p)) {
        SetPPath(kDriveNotReady);
        Blank();
        return false;
    }
    // An existing directory is fine even when it holds no file yet.
    if (p.size() <= 1 || IsDir(p)) return true;

    host_.SetDialogOpen(true);
    if (Ask("Path " + p + " does not exist.\nDo you wish to create it?", "Path Querry")) {
        // Level by level from the root, each up to and including its separator.
        std::string level;
        for (char c : p) {
            level.push_back(c);
            if (c != kPathSep || level.size() == 1) continue;
            if (IsDir(level)) continue; // a level that is there already is no error
            std::error_code ec;
            fs::create_directory(level, ec);
            if (ec && !IsDir(level)) {
                Tell("Cannot create " + level + ": " + ec.message());
                break;
            }
        }
    } else if (Ask("Delete This Path?", "Path Querry")) {
        prgPaths_.DeleteRow(row);
    }
    host_.SetDialogOpen(false);
    return true;
}

// ---- Program list --------------------------------------------------------------------------

void ProgramBrowser::RefreshProgs() {
    progs_ = listing_ ? ListPrograms(progsDir_) : std::vector<std::string>{};
    std::erase_if(selected_, [this](const std::string& n) {
        return std::find(progs_.begin(), progs_.end(), n) == progs_.end();
    });
    if (std::find(progs_.begin(), progs_.end(), current_) == progs_.end()) current_.clear();
}

void ProgramBrowser::SelectProgram(const std::string& name) {
    const std::string n = Trim(name);
    if (n.empty() || !listing_) return;
    const std::string full = AddBackslash(progsDir_) + n;
    if (!FileExists(full)) return;
    current_ = n;
    fData_ = ProgramSummary(full);
}

void ProgramBrowser::SetSelection(std::set<std::string> names) {
    selected_ = std::move(names);
}

// ---- Into the run list -----------------------------------------------------------------------

ProgramBrowser::ApplyResult ProgramBrowser::Apply(int key) {
    if (key == 27) return ApplyResult::Close;
    if (key != 13) return ApplyResult::None;
    // Without a listed program there is nothing to write: a Path cell without a Program
    // cell would only make a half entry.
    if (!listing_ || current_.empty()) return ApplyResult::None;
    Grid& rl = host_.RunList();
    const int row = rl.ActiveRow();
    if (row < 1 || row > rl.Rows()) return ApplyResult::None;
    if (rl.Locked(row, ColProgram)) {
        Tell("This program currently executing.");
        return ApplyResult::None;
    }
    const auto start = clock_();
    const std::string d = AddBackslash(pPath_);
    rl.SetText(row, ColProgram, current_);
    rl.SetText(row, ColPath, d);
    host_.RunListChanged();
    // The poll completes the row from the program's header and clears the flag.
    host_.SetItemPending(true);
    while (host_.ItemPending() && clock_() - start < std::chrono::seconds(1))
        host_.PumpEvents();
    rl.SetActive(std::min(row + 1, rl.Rows()), rl.ActiveCol());
    host_.RunListChanged();
    return ApplyResult::Applied;
}

void ProgramBrowser::ApplyField(int n) {
    if (n < 0 || n > 5 || !listing_ || current_.empty()) return;
    Grid& rl = host_.RunList();
    const int row = rl.ActiveRow();
    if (row < 1 || row > rl.Rows()) return;
    if (rl.Locked(row, ColField)) {
        Tell("This program currently executing.");
        return;
    }
    rl.SetText(row, ColField, FieldCodes()[static_cast<size_t>(n) + 1]);
    Apply(13);
}

// ---- Questions -------------------------------------------------------------------------------

bool ProgramBrowser::Ask(const std::string& text, const std::string& title) {
    host_.SetDialogOpen(true);
    const bool yes = prompts_.YesNo(text, title) == PromptAnswer::Yes;
    host_.SetDialogOpen(false);
    return yes;
}

void ProgramBrowser::Tell(const std::string& text) {
    host_.SetDialogOpen(true);
    prompts_.Message(text);
    host_.SetDialogOpen(false);
}

} // namespace kvn
