// The clipboard folder and the Edit menu. Every file error stops the operation and is shown
// with the file's name and the system's reason; Cut deletes only what reached the clipboard.
#include <filesystem>

#include "browser/ProgramBrowser.h"
#include "browser/ProgramFiles.h"
#include "config/Config.h"
#include "util/Paths.h"

namespace fs = std::filesystem;

namespace kvn {

std::string ProgramBrowser::ClipDir() const {
    return AppDir() + "ClipBrd" + kPathSep;
}

void ProgramBrowser::RefreshFileBox() {
    fileBox_ = ListFiles(ClipDir());
}

// The directory shown in PPath, when it is one (not an error text).
bool ProgramBrowser::HasTargetDir() const {
    std::error_code ec;
    return IsAbsolutePath(pPath_) && fs::is_directory(pPath_, ec);
}

std::vector<std::string> ProgramBrowser::CopySelected() {
    std::vector<std::string> copied;
    if (!AnySelected() || !HasTargetDir()) return copied;
    const std::string clip = ClipDir();
    std::error_code ec;
    if (fs::is_directory(clip, ec)) {
        for (const std::string& name : ListFiles(clip)) {
            if (!fs::remove(clip + name, ec) && ec) {
                Tell("Cannot delete " + name + " from the clipboard: " + ec.message());
                RefreshFileBox();
                return copied;
            }
        }
    } else if (fs::create_directories(clip, ec); ec) {
        Tell("Cannot create the clipboard folder " + clip + ": " + ec.message());
        return copied;
    }
    for (const std::string& name : selected_) {
        fs::copy_file(pPath_ + name, clip + name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            Tell("Cannot copy " + name + ": " + ec.message());
            break;
        }
        copied.push_back(name);
    }
    RefreshFileBox();
    return copied;
}

bool ProgramBrowser::DeleteFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::error_code ec;
        if (!fs::remove(pPath_ + name, ec)) {
            if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
            Tell("Cannot delete " + name + ": " + ec.message());
            return false;
        }
        selected_.erase(name);
    }
    return true;
}

bool ProgramBrowser::DelSelected() {
    if (!HasTargetDir()) return false;
    return DeleteFiles({selected_.begin(), selected_.end()});
}

void ProgramBrowser::Cut() {
    if (!AnySelected()) return;
    DeleteFiles(CopySelected());
    RefreshProgs();
}

void ProgramBrowser::Copy() {
    if (!AnySelected()) return;
    CopySelected();
    RefreshProgs();
}

void ProgramBrowser::Delete() {
    if (!AnySelected()) return;
    if (Ask("Delete Selected Files?", "Querry")) DelSelected();
    RefreshProgs();
}

// The clipboard keeps its files, so the same files can be pasted again elsewhere.
void ProgramBrowser::Paste() {
    const std::string clip = ClipDir();
    std::error_code ec;
    if (!fs::is_directory(clip, ec)) return;
    RefreshFileBox();
    if (!HasTargetDir()) return;
    for (const std::string& name : fileBox_) {
        fs::copy_file(clip + name, pPath_ + name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            Tell("Cannot paste " + name + ": " + ec.message());
            break;
        }
    }
    RefreshProgs();
}

} // namespace kvn
