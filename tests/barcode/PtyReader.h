#pragma once
// A pseudo-terminal pair standing in for the bar-code reader: the station opens the slave
// end as its serial device, the test writes labels into the master end.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace kvn::test {

class PtyReader {
  public:
    PtyReader() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave_ = ::ptsname(master_);
    }
    ~PtyReader() { ::close(master_); }
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    const std::string& Device() const { return slave_; }
    void Write(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) throw std::runtime_error("pseudo-terminal write failed");
            done += static_cast<size_t>(n);
        }
    }

  private:
    int master_ = -1;
    std::string slave_;
};

} // namespace kvn::test
