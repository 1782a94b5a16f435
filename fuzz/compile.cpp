// A part program through the statement scanner and the compiler, on the demo machine, for a
// front and a back field.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ScratchFile.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"
#include "machine/MachineSetup.h"

namespace {

struct Setup {
    kvn::MachineSetup machine;
    kvn::fuzz::ScratchFile program{"P.NC"};
    Setup() {
        kvn::SetAppDir(std::string(KVN_DEMO_HOME) + "/");
        kvn::CompileStatusLog log;
        kvn::CompilerSession session(log);
        session.LoadMachine();
        machine = session.Machine();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > 8192) return -1;
    setup.program.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    kvn::CompileStatusLog log;
    kvn::CompilerSession session(log);
    session.SetMachine(setup.machine);
    for (int field : {3, 9}) {
        auto lines = session.CompileLines(setup.program.Path(), field);
        if (!lines) std::abort(); // a readable program always compiles to something
    }
    return 0;
}
