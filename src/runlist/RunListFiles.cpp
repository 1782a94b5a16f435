/*
 * Keeps named run lists as files directly inside one directory. Save, load and delete each check
 * the name with IsRunListName first, so a name can never reach another directory or hold a line
 * break. Each path is AddBackslash(dir) followed by the name, and the grid goes through
 * SaveGridFile and LoadGridFile. Save and load return operator text on failure and nullopt on
 * success, while delete only counts the files it removed.
 */
#include "runlist/RunListFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/GridFile.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

namespace fs = std::filesystem;

namespace {

// Bytes 0 to 31 and 127 count as control characters. The cast stops a byte above 127 held in a
// signed char from reading as negative and being counted.
bool HasControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

} // namespace

bool IsRunListName(const std::string& name) {
    // A name made only of blanks is refused, but one with leading or trailing blanks passes and is
    // used exactly as typed.
    if (Trim(name).empty()) return false;
    if (name == "." || name == "..") return false;
    return !HasControlCharacter(name) && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::vector<std::string> ListRunLists(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable directory gives an empty list instead of an error, and ec keeps
    // is_directory from throwing.
    if (dir.empty() || !fs::is_directory(dir, ec)) return names;
    // The error_code overloads end the walk at the first failure instead of throwing, so a failure
    // part way returns the names already found.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> SaveRunList(const Grid& runList, const std::string& dir,
                                       const std::string& name) {
    if (Trim(name).empty()) return std::string("Enter a name for the run list.");
    if (!IsRunListName(name)) {
        if (HasControlCharacter(name))
            return std::string("A run-list name cannot hold control characters.");
        return "Not a run-list name: " + name;
    }
    if (IEquals(name, kLastListName))
        return std::string(kLastListName) + " is the station's own last list; choose another name.";
    if (!SaveGridFile(runList, AddBackslash(dir) + name)) return "Cannot save the run list " + name;
    return std::nullopt;
}

std::optional<std::string> LoadRunList(Grid& runList, const std::string& dir,
                                       const std::string& name) {
    if (!IsRunListName(name)) return "Not a run-list name: " + name;
    if (!LoadGridFile(runList, AddBackslash(dir) + name)) return "Cannot read the run list " + name;
    return std::nullopt;
}

int DeleteRunLists(const std::string& dir, const std::vector<std::string>& names) {
    int n = 0;
    for (const auto& name : names) {
        if (!IsRunListName(name)) continue;
        std::error_code ec;
        // A file that is already gone makes remove return false and is not counted. Errors land in
        // ec and never throw.
        if (fs::remove(AddBackslash(dir) + name, ec)) ++n;
    }
    return n;
}

} // namespace kvn
