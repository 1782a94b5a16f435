#pragma once
// Shared pieces of the link tests: a Qt application object for sockets and threads, and a
// scratch home directory with its own KVN.INI.
#include "config/Config.h"

#include <QCoreApplication>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace kvn::test {

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "kvn_controller_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class ScratchHome {
  public:
    ScratchHome() {
        auto base = std::filesystem::temp_directory_path() /
                    ("kvn_link_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base);
        dir_ = base.string() + "/";
        SetAppDir(dir_);
    }
    ~ScratchHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Dir() const { return dir_; }

  private:
    static inline int counter_ = 0;
    std::string dir_;
};

} // namespace kvn::test
