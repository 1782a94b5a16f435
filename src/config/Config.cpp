/*
 * Chooses the application's home directory and reads and writes KVN.INI there. ResolveAppDir
 * tries, in order: a --home argument, which is removed from argv; KVN_HOME; the executable's
 * directory when it holds KVN.INI; a per-user data directory, made on first start as a copy of a
 * demo home; and finally the executable's directory or that of argv[0]. SetAppDir stores the
 * chosen directory, and IniPath, ReadIni and WriteIni read it, so it must be set before they are
 * used.
 */
#include "config/Config.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "util/Paths.h"

namespace kvn {

namespace {

std::string& AppDirStore() {
    static std::string dir;
    return dir;
}

constexpr size_t kMaxValue = 79; // the value buffer of the store held 80 bytes with its end
// IniGet returns this for an absent key; ReadIni then turns it into an empty value, as it does a
// stored value equal to it.
constexpr const char* kMissing = "END.-";

} // namespace

const std::string& AppDir() {
    return AppDirStore();
}

void SetAppDir(const std::string& dir) {
    AppDirStore() = AddBackslash(dir);
}

namespace {

// Takes "--home DIR" or "--home=DIR" out of argv; empty when absent.
std::string TakeHomeArgument(int& argc, char** argv) {
    std::string home;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        int consumed = 0;
        // A "--home" that is the last argument has no value and is left in place. Only the first
        // --home is taken.
        if (std::strcmp(arg, "--home") == 0 && i + 1 < argc) {
            home = argv[i + 1];
            consumed = 2;
        } else if (std::strncmp(arg, "--home=", 7) == 0) {
            home = arg + 7;
            consumed = 1;
        }
        if (consumed > 0) {
            // The shift runs up to j + consumed == argc, so the null entry at argv[argc] also
            // moves down.
            for (int j = i; j + consumed <= argc; ++j)
                argv[j] = argv[j + consumed];
            argc -= consumed;
            break;
        }
    }
    return home;
}

bool HoldsIni(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "KVN.INI", ec);
}

} // namespace

std::string ExecutableDir() {
    std::error_code ec;
    // Reads the Linux /proc link; any error gives an empty directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only absolute paths count, and an empty result means neither variable gives one.
    if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "korvane").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return (std::filesystem::path(home) / ".local" / "share" / "korvane").string();
    return {};
}

std::string FindDemoHome(const std::string& exeDir) {
    if (exeDir.empty()) return {};
    // bin/ of an installed prefix, or apps/NAME/ (tests/NAME/) of build/PRESET/ in the sources.
    std::filesystem::path dir = std::filesystem::path(exeDir).lexically_normal();
    // Looks at the executable's directory and up to four parents, trying both subpaths at each
    // level.
    for (int up = 0; up < 5; ++up) {
        for (const char* sub : {"share/korvane/home", "demo/home"}) {
            if (HoldsIni(dir / sub)) return (dir / sub).string();
        }
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    return {};
}

std::string MakeHomeIfMissing(const std::string& dir, const std::string& demoHome) {
    namespace fs = std::filesystem;
    const fs::path target(dir);
    std::error_code ec;
    // An existing target, or a failed existence check, means nothing is made and no note is given.
    if (fs::exists(target, ec) || ec) return {};
    fs::create_directories(target.parent_path(), ec);
    std::string why;
    if (!demoHome.empty()) {
        // The copy goes to a name suffixed with the process id and is renamed when complete, so a
        // partial copy never appears under the final name.
        const fs::path part = target.string() + ".part" + std::to_string(::getpid());
        fs::remove_all(part, ec);
        fs::copy(demoHome, part, fs::copy_options::recursive, ec);
        if (!ec) fs::rename(part, target, ec);
        if (!ec)
            return "first start: made the home " + dir + " as a copy of the demo home " + demoHome;
        why = ec.message();
        fs::remove_all(part, ec);
        // Another program started at the same moment may have made it meanwhile.
        if (fs::exists(target, ec)) return {};
    }
    // Falls back to an empty home, and the returned note says why.
    fs::create_directories(target, ec);
    if (ec) return "cannot make the home " + dir + ": " + ec.message();
    return "first start: made an empty home " + dir +
           (demoHome.empty()
                ? std::string(": no demo home found")
                : ": the demo home " + demoHome + " could not be copied (" + why + ")");
}

ResolvedHome ResolveHome(int& argc, char** argv, const std::string& exeDir) {
    std::string home = TakeHomeArgument(argc, argv);
    if (home.empty()) {
        if (const char* env = std::getenv("KVN_HOME")) home = env;
    }
    // A home from the argument or environment is used as given, even if it holds no KVN.INI.
    if (!home.empty()) return {AddBackslash(home), {}};
    if (!exeDir.empty() && HoldsIni(exeDir)) return {AddBackslash(exeDir), {}};
    const std::string user = UserDataHome();
    if (!user.empty()) {
        // Only this step can yield a note.
        std::string note = MakeHomeIfMissing(user, FindDemoHome(exeDir));
        return {AddBackslash(user), note};
    }
    // No user directory to use: the executable's own directory, as always.
    if (!exeDir.empty()) return {AddBackslash(exeDir), {}};
    if (argc > 0 && argv[0]) home = PathOf(argv[0]);
    return {AddBackslash(home.empty() ? std::string(".") : home), {}};
}

std::string ResolveAppDir(int& argc, char** argv) {
    const std::string program =
        argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "korvane";
    ResolvedHome home = ResolveHome(argc, argv, ExecutableDir());
    if (!home.note.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), home.note.c_str());
    return home.dir;
}

std::string IniPath() {
    return AppDir() + "KVN.INI";
}

std::string ReadIni(const std::string& section, const std::string& key) {
    const std::string path = IniPath();
    // A missing file reads empty. A value is cut to kMaxValue characters before it is compared
    // with the absent-key marker.
    if (!FileExists(path)) return {};
    std::string value = IniGet(path, section, key).value_or(kMissing);
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    if (value == kMissing) return {};
    return value;
}

void WriteIni(const std::string& section, const std::string& key, const std::string& value) {
    (void)IniSet(IniPath(), section, key, value);
}

} // namespace kvn
