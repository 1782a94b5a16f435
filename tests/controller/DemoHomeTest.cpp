// The demo home's controller files and compiled programs run on the virtual controller
// without a single error reply.
#include "LinkTestSupport.h"

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "log/CompileStatusLog.h"
#include "sim/VirtualController.h"
#include "support/VirtualLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace kvn {
namespace {

namespace fs = std::filesystem;

// Splits on either CR or LF and drops empty pieces, so CRLF endings and blank lines add no
// entries.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> out;
    std::string line;
    for (char c : ss.str()) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

class DemoHomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ConnectStoppedVirtual(link, 500);
        engine = link.VirtualEngine();
        // Any error reply from the controller fails the test, because the demo files must run
        // without a single error.
        link.SetErrorListener(
            [](int n, const std::string& text) { ADD_FAILURE() << "error " << n << " " << text; });
    }
    // KVN_DEMO_HOME is a build-time macro that points at the demo home directory.
    fs::path home = fs::path(KVN_DEMO_HOME);
    ControllerLink link;
    sim::VirtualController* engine = nullptr;
};

TEST_F(DemoHomeTest, InitialisationListsDownloadCleanly) {
    // Each list names one controller file per line; lines starting with ';' are skipped.
    for (const char* list : {"LOADER", "Simulation"}) {
        fs::path functions = home / "functions";
        if (!fs::exists(functions / list)) GTEST_SKIP() << "no " << list;
        link.SendControlChar(4);
        link.GetResponse("$$$***");
        for (const std::string& name : Lines(functions / list)) {
            if (name[0] == ';') continue;
            EXPECT_TRUE(link.DownloadFile((functions / name).string())) << name;
        }
        link.GetResponse("m999=171");
        link.GetResponse("enable plc 3");
        // After a clean download the global status word is all zeros and I300 reads 1.
        EXPECT_EQ(link.GetResponse("???"), "000000000000");
        EXPECT_EQ(link.GetResponse("I300"), "1");
    }
}

TEST_F(DemoHomeTest, CompiledProgramsStreamToTheirEnd) {
    // Compile every demo program for a back and a front field, in memory, with the demo
    // machine's data, and stream the lines as the station does.
    const std::string previousHome = AppDir();
    // CompilerSession reads the machine from AppDir, so AppDir is pointed at the demo home and
    // restored at the end.
    SetAppDir(home.string() + "/");
    CompileStatusLog log;
    CompilerSession compiler(log);
    compiler.LoadMachine();
    link.GetResponse("define rot 1000");
    link.GetResponse("b0r");
    int programs = 0;
    for (const auto& entry : fs::directory_iterator(home / "programs")) {
        // Only files without an extension are compiled as programs.
        if (!entry.is_regular_file() || entry.path().has_extension()) continue;
        for (int field : {1, 8}) {
            auto lines = compiler.CompileLines(entry.path().string(), field);
            ASSERT_TRUE(lines) << entry.path();
            ++programs;
            for (const std::string& line : *lines) {
                if (line.empty()) continue;
                if (line == "-END-") break;
                // Each line goes through its own open and close of the rotary buffer, followed by
                // a clock step, in the same way the station streams.
                link.GetResponse("close open rot");
                ASSERT_EQ(link.GetResponse(line), "\x06") << entry.path() << ": " << line;
                link.GetResponse("close");
                engine->Advance(60000);
            }
            for (const char* tail : {"close open rot", "P80= 3", "M2", "Dwell 20", "close"})
                link.GetResponse(tail);
            engine->Advance(60000);
            // M953 reads 1 and "pr" reads 0 only if the program ran through to its closing M2.
            EXPECT_EQ(link.GetResponse("M953"), "1") << entry.path() << " field " << field;
            EXPECT_EQ(link.GetResponse("pr"), "0");
            link.GetResponse("M953=0");
        }
    }
    SetAppDir(previousHome);
    // At least 16 compiles, that is at least 8 programs times the two fields.
    EXPECT_GE(programs, 16);
}

} // namespace
} // namespace kvn
