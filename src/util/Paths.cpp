/*
 * Splits and rebuilds paths: PathOf, NameOf and AddBackslash accept either backslash or slash,
 * while the Host functions look only for kPathSep, which HostPath writes in place of every
 * separator.
 */
#include "util/Paths.h"

#include "util/Strings.h"

namespace kvn {

namespace {
bool IsSep(char c) {
    return c == '\\' || c == '/';
}

size_t LastSep(std::string_view path) {
    return path.find_last_of("\\/");
}
} // namespace

std::string PathOf(std::string_view path) {
    size_t i = LastSep(path);
    // The directory keeps its separator: "a/b.txt" gives "a/"; a bare name gives an empty text.
    return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string NameOf(std::string_view path) {
    size_t i = LastSep(path);
    return i == std::string_view::npos ? std::string(path) : std::string(path.substr(i + 1));
}

// An empty path stays empty: appending a separator would turn "no directory set" into the
// file system's root.
std::string AddBackslash(std::string_view path) {
    std::string p = Trim(path);
    // Trim runs first, and a path already ending in either separator gets none added.
    if (!p.empty() && !IsSep(p.back())) p.push_back(kPathSep);
    return p;
}

std::string HostPath(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (IsSep(c)) c = kPathSep;
    return p;
}

std::string HostDirOf(std::string_view path) {
    const size_t i = path.rfind(kPathSep);
    return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i + 1));
}

std::string HostNameOf(std::string_view path) {
    const size_t i = path.rfind(kPathSep);
    return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

} // namespace kvn
