#pragma once
// Shared pieces of the link tests: a Qt application object for sockets and threads, and a
// scratch home directory with its own KVN.INI.
#include "config/Config.h"

#include <QCoreApplication>

#include <unistd.h>

#include <filesystem>

#include "support/ScratchDir.h"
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
    ScratchHome() : dir_(scratch_.Dir()) { SetAppDir(dir_); }
    const std::string& Dir() const { return dir_; }

  private:
    ScratchDir scratch_{"kvn_link"};
    std::string dir_;
};

} // namespace kvn::test
