#include "platform/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/AtomicFile.h"

namespace kvn {

namespace {

// The length of the file up to and including its last line feed.
off_t WholeLinesLength(int fd, off_t size) {
    char buf[4096];
    off_t end = size;
    while (end > 0) {
        const off_t from = end > off_t(sizeof buf) ? end - off_t(sizeof buf) : 0;
        const ssize_t n = ::pread(fd, buf, static_cast<size_t>(end - from), from);
        if (n <= 0) return -1;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (buf[i] == '\n') return from + i + 1;
        end = from;
    }
    return 0;
}

} // namespace

bool AppendLineDurable(const std::string& path, std::string_view line, std::string_view firstLine) {
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    off_t size = ok ? st.st_size : 0;
    if (ok && size > 0) {
        const off_t whole = WholeLinesLength(fd, size);
        if (whole < 0)
            ok = false;
        else if (whole < size) {
            ok = ::ftruncate(fd, whole) == 0;
            size = whole;
        }
    }
    std::string record;
    if (size == 0 && !firstLine.empty()) {
        record.append(firstLine);
        record.push_back('\n');
    }
    record.append(line);
    record.push_back('\n');
    if (ok) {
        // One write: a crash leaves the record out or (on a file system that extends the
        // file first) a last line without its line feed, which the next append cuts off.
        ssize_t n;
        do {
            n = ::write(fd, record.data(), record.size());
        } while (n < 0 && errno == EINTR);
        ok = n == static_cast<ssize_t>(record.size());
        if (!ok && n > 0) {
            const int cut = ::ftruncate(fd, size); // leave no part of it behind
            (void)cut; // the record has failed whether or not the cut works
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && !existed) {
        // The new file's directory entry must reach the disk too.
        SyncDirectory(DirOf(path));
    }
    return ok;
}

} // namespace kvn
