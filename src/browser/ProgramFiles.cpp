/*
 * Lists part programs and other files of a directory, builds the one-line summary the browser
 * shows for a program, and checks whether a path is absolute and its root can be read. Both
 * listings share one helper that reads the directory without throwing and sorts the names.
 */
#include "browser/ProgramFiles.h"

#include <algorithm>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/FieldSplitter.h"
#include "platform/FileScanner.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace fs = std::filesystem;

namespace kvn {

namespace {

// Uses the error_code overloads, so an unopenable directory yields an empty list, an error
// part-way keeps the names found so far, and entries that are not regular files (or cannot be
// checked) are skipped.
std::vector<std::string> Files(const std::string& dir, bool programsOnly) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(HostPath(dir), ec);
    if (ec) return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        std::string name = it->path().filename().string();
        // Any dot excludes a name here, so "DOOR" is kept while "DOOR.CP1" is not.
        if (programsOnly && name.find('.') != std::string::npos) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> ListPrograms(const std::string& dir) {
    return Files(dir, true);
}

std::vector<std::string> ListFiles(const std::string& dir) {
    return Files(dir, false);
}

std::string ProgramSummary(const std::string& path) {
    const auto data = ReadWholeFile(path);
    if (!data) return kUnreadableText;
    std::string lines[2];
    int count = 0;
    for (const std::string& raw : SplitLines(*data)) {
        std::string line = Trim(raw);
        if (line.empty()) continue;
        lines[count++] = std::move(line);
        if (count == 2) break;
    }
    // An unreadable file and one with fewer than two non-blank lines get the three-star text; a
    // wrong header gets the two-star one.
    if (count < 2) return kUnreadableText;

    const std::string header = Upper(lines[0]);
    if (!StartsWith(header, "G70") && !StartsWith(header, "G71")) return kNotProperText;
    const FieldSplitter words(header, "XYZT");
    std::string description = Trim(FieldSplitter(lines[1], "()").Field(2));
    if (description.empty()) description = kNoDescription;
    return description + " | X" + words.FieldText(2) + " Y" + words.FieldText(3) + " Z" +
           words.FieldText(4);
}

bool IsAbsolutePath(const std::string& path) {
    // Only a leading slash or backslash counts, so "C:\PARTS" is not absolute here.
    return !path.empty() && (path.front() == '/' || path.front() == '\\');
}

bool RootReadable(const std::string& path) {
    if (!IsAbsolutePath(path)) return false;
    const fs::path root = fs::path(HostPath(path)).root_path();
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    return !ec;
}

} // namespace kvn
