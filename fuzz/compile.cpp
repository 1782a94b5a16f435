// A part program through the statement scanner and the compiler, on the demo machine, for a
// front and a back field.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "machine/MachineSetup.h"
#include "shell/CompileStatusLog.h"

namespace {

struct Setup {
    kvn::MachineSetup machine;
    std::string program;
    Setup() {
        kvn::SetAppDir(std::string(KVN_DEMO_HOME) + "/");
        kvn::CompileStatusLog log;
        kvn::CompilerSession session(log);
        session.LoadMachine();
        machine = session.Machine();
        char dir[] = "/tmp/kvn_fuzz_compile_XXXXXX";
        if (!::mkdtemp(dir)) std::abort();
        program = std::string(dir) + "/P.NC";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size > 8192) return -1;
    std::FILE* f = std::fopen(setup.program.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    kvn::CompileStatusLog log;
    kvn::CompilerSession session(log);
    session.SetMachine(setup.machine);
    for (int field : {3, 9}) {
        auto lines = session.CompileLines(setup.program, field);
        if (!lines) std::abort(); // a readable program always compiles to something
    }
    return 0;
}
