#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <limits.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

namespace kvn {

namespace {

bool WriteAll(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

constexpr std::string_view kTempSuffix = ".tmpXXXXXX";

// Set while the program's static objects are made, before main.
const std::chrono::system_clock::time_point kProcessStart = std::chrono::system_clock::now();

// The temporary's name: the target's name and the suffix, the name shortened when both would
// not fit in a directory entry.
std::string TempTemplate(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    long nameMax = ::pathconf(DirOf(path).c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    std::string name = path.substr(nameStart);
    const size_t room = static_cast<size_t>(nameMax) - kTempSuffix.size();
    if (name.size() > room) name.resize(room);
    return path.substr(0, nameStart) + name + std::string(kTempSuffix);
}

// Sweeps each directory once per process, at its first write.
void SweepOnce(const std::string& dir) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(dir).second) return;
    }
    RemoveStaleTemporaries(dir);
}

} // namespace

std::string DirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view tmp = ".tmp";
    if (name.size() < tmp.size() + 6 + 1) return false;
    if (name.substr(name.size() - 6 - tmp.size(), tmp.size()) != tmp) return false;
    for (char c : name.substr(name.size() - 6)) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

int RemoveStaleTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    // File times come from the kernel's coarse clock, which can lag the fine clock read at
    // start-up by a few milliseconds; a file written just after start would then look older
    // than the process. Only files from well before start-up count as leftovers.
    constexpr long long kClockSlackNs = 2'000'000'000LL;
    const auto start =
        std::chrono::duration_cast<std::chrono::nanoseconds>(kProcessStart.time_since_epoch())
            .count() -
        kClockSlackNs;
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        if (!IsTemporaryName(e->d_name)) continue;
        const std::string path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const long long changed =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        if (changed >= start) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

bool WriteFileAtomic(const std::string& path, std::string_view content) {
    AtomicFileWriter writer(path);
    return writer.Write(content) && writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
    SweepOnce(DirOf(path));
    // mkstemp in the target's own directory, so that the rename never crosses file systems.
    std::string tmpl = TempTemplate(path);
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) return;
    tmpPath_ = name.data();
    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    struct stat st {};
    ::fchmod(fd_, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    ok_ = true;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !tmpPath_.empty()) ::unlink(tmpPath_.c_str());
}

bool AtomicFileWriter::Write(std::string_view piece) {
    if (ok_ && !WriteAll(fd_, piece)) ok_ = false;
    return ok_;
}

bool AtomicFileWriter::Restart() {
    if (fd_ < 0) return false;
    ok_ = ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
    return ok_;
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0 || committed_) return false;
    bool ok = ok_ && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok) ok = std::rename(tmpPath_.c_str(), path_.c_str()) == 0;
    if (!ok) return false; // the destructor removes the temporary
    committed_ = true;
    SyncDirectory(DirOf(path_));
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    if (!FileExists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace kvn
