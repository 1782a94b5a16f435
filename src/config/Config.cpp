#include "config/Config.h"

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
constexpr const char* kMissing = "END.-";

} // namespace

const std::string& AppDir() {
    return AppDirStore();
}

void SetAppDir(const std::string& dir) {
    AppDirStore() = AddBackslash(dir);
}

std::string ResolveAppDir(int& argc, char** argv) {
    std::string home;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        int consumed = 0;
        if (std::strcmp(arg, "--home") == 0 && i + 1 < argc) {
            home = argv[i + 1];
            consumed = 2;
        } else if (std::strncmp(arg, "--home=", 7) == 0) {
            home = arg + 7;
            consumed = 1;
        }
        if (consumed > 0) {
            for (int j = i; j + consumed <= argc; ++j)
                argv[j] = argv[j + consumed];
            argc -= consumed;
            break;
        }
    }
    if (home.empty()) {
        if (const char* env = std::getenv("KVN_HOME")) home = env;
    }
    if (home.empty()) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            home = exe.parent_path().string();
        else if (argc > 0 && argv[0])
            home = PathOf(argv[0]);
    }
    if (home.empty()) home = ".";
    return AddBackslash(home);
}

std::string IniPath() {
    return AppDir() + "KVN.INI";
}

std::string ReadIni(const std::string& section, const std::string& key) {
    const std::string path = IniPath();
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
