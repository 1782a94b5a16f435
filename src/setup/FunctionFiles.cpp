/*
 * Lists, reads and writes the controller's function files. The listing walks the directory the
 * same way the run-list listing does, and saves go through WriteFileAtomic.
 */
#include "setup/FunctionFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"

namespace kvn {

namespace fs = std::filesystem;

std::vector<std::string> ListFunctionFiles(const std::string& funDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // An empty path or a missing directory gives an empty list, and an iteration error stops the
    // walk with the names found so far.
    if (funDir.empty() || !fs::is_directory(funDir, ec)) return names;
    for (fs::directory_iterator it(funDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> LoadFunctionFile(const std::string& path) {
    return ReadWholeFile(path);
}

bool SaveFunctionFile(const std::string& path, const std::string& text) {
    // An empty path is refused before any write is tried.
    return !path.empty() && WriteFileAtomic(path, text);
}

} // namespace kvn
