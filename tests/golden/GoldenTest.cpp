// Whole programs compiled with the demo machine and compared byte for byte with the files in
// tests/golden/expected: every demo program and the programs of tests/golden/programs (the
// statements the handler tests reach only one at a time, and lines with mistakes), on a plain,
// a mirrored, a front and a front mirrored field, with compensation off and on, with the
// status log of each compilation.
//
// A difference fails the test and is never written back. After a change of the compiled
// output that is meant, regenerate with tools/golden.sh (KVN_REGENERATE_GOLDEN=1) and review
// the diff of tests/golden/expected like any other change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"
#include "support/ScratchDir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

const int kFields[] = {1, 2, 7, 8};

struct GoldenProgram {
    std::string name;
    fs::path path;
};

// Failure messages name the program.
void PrintTo(const GoldenProgram& p, std::ostream* os) {
    *os << p.name;
}

std::vector<GoldenProgram> Programs() {
    std::vector<GoldenProgram> list;
    for (const char* dir : {KVN_DEMO_HOME "/programs", KVN_SOURCE_DIR "/tests/golden/programs"})
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && !entry.path().has_extension())
                list.push_back({entry.path().filename().string(), entry.path()});
    std::sort(list.begin(), list.end(),
              [](const GoldenProgram& a, const GoldenProgram& b) { return a.name < b.name; });
    return list;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every compilation of one program, each section headed by its field and switch; the
// compiled text keeps its CR LF line ends.
std::string CompileAll(const fs::path& program) {
    test::ScratchDir home("kvn_golden");
    fs::copy(KVN_DEMO_HOME, home.Path(), fs::copy_options::recursive);
    SetAppDir(home.Dir());
    std::string text;
    for (bool compensation : {false, true}) {
        for (int field : kFields) {
            // A session of its own: program variables must not carry over between sections.
            CompileStatusLog log;
            CompilerSession session(log);
            session.LoadMachine();
            session.Machine().compensation = compensation;
            std::string radius;
            session.SetRadiusMessage([&radius](const std::string& m) { radius += m + "\n"; });
            const auto lines = session.CompileLines(program.string(), field);
            text += "==== field " + std::to_string(field) + ", compensation " +
                    (compensation ? "on" : "off") + "\n";
            text += lines ? CompiledText(*lines) : std::string("(not compiled)\n");
            text += "---- log\n" + log.Text() + radius;
        }
    }
    return text;
}

// The first line that differs, with its number, for a failure message that fits a screen.
std::string FirstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb, section;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "no difference";
        if (moreA && la.rfind("====", 0) == 0) section = la;
        if (moreA != moreB || la != lb)
            return "line " + std::to_string(n) + " (" + section +
                   ")\n  expected: " + (moreA ? la : "<end>") +
                   "\n  compiled: " + (moreB ? lb : "<end>");
    }
}

class Golden : public ::testing::TestWithParam<GoldenProgram> {};

TEST_P(Golden, CompiledOutputAndLogAreUnchanged) {
    const GoldenProgram& p = GetParam();
    const fs::path expected =
        fs::path(KVN_SOURCE_DIR) / "tests/golden/expected" / (p.name + ".golden");
    const std::string got = CompileAll(p.path);
    const char* regenerate = std::getenv("KVN_REGENERATE_GOLDEN");
    if (regenerate && std::string(regenerate) == "1") {
        std::ofstream(expected, std::ios::binary) << got;
        GTEST_SKIP() << "rewrote " << expected;
    }
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing: run tools/golden.sh";
    const std::string want = ReadBytes(expected);
    EXPECT_TRUE(want == got)
        << p.name << " differs from " << expected << " at " << FirstDifference(want, got)
        << "\nIf the change is meant, run tools/golden.sh and review the diff.";
}

INSTANTIATE_TEST_SUITE_P(Programs, Golden, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<GoldenProgram>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
} // namespace kvn
