#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "compiler/CompiledFile.h"
#include "compiler/CompilerFixture.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "platform/AtomicFile.h"
#include "support/ScratchDir.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

class Session : public CompilerFixture {
  protected:
    void SetUp() override {
        SetAppDir(dir_.string() + "/");
        session.SetMachine(machine);
    }

    std::string Program(const std::string& name, const std::string& text) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static void SetTime(const std::string& path, fs::file_time_type t) {
        fs::last_write_time(path, t);
    }

    test::ScratchDir scratch_{"kvn_session"};
    fs::path dir_ = scratch_.Path();
    CompilerSession session{log};
};

TEST_F(Session, CompiledFileNameAndContent) {
    const std::string p = Program("PANEL.NC", "G71 X600 Y400 Z18\r\n(ONLY A HEADER)\r\n");
    EXPECT_EQ(CompiledFileName(p, 9), (dir_ / "CMP" / "PANEL.NC.CP9").string());
    ASSERT_TRUE(session.CompileProgram(p, 3));
    ASSERT_TRUE(session.CompileProgram(p, 9));
    for (int field : {3, 9}) {
        EXPECT_EQ(ReadWholeFile(CompiledFileName(p, field)), "\r\nP1= 3 M1\r\nP31=40\r\n-END-\r\n");
    }
    EXPECT_EQ(log.Text(),
              "Compiling: PANEL.NC  For Field : 3\nCompiling: PANEL.NC  For Field : 9\n");
    EXPECT_TRUE(session.IsCompiledCurrent(p, 3));
    const auto lines = session.LoadCompiled(p, 3);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"", "", "P1= 3 M1", "P31=40", "-END-"}));
}

TEST_F(Session, TheSourceMapFollowsItsCompiledFileItemByItem) {
    // The hole is program line 4; a line of the compiled file that holds a comma reads back as
    // two items, each of them from its line.
    const std::string p =
        Program("MAP.NC", "G71 X600 Y400 Z18\n(MAP)\n; a hole\nG81 Z18 T1 X25 Y10\n");
    ASSERT_TRUE(session.CompileProgram(p, 1));
    auto read = ReadCompiled(p, 1);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sourceLines.size(), read->lines.size() - 1);
    size_t hole = 0;
    for (size_t i = 1; i < read->lines.size(); ++i)
        if (read->lines[i].rfind("G81", 0) == 0) hole = i;
    ASSERT_NE(hole, 0u);
    EXPECT_EQ(read->sourceLines[hole - 1], 4);

    ASSERT_TRUE(WriteCompiledFile(p, 2, {"P1= 2 M1", "A,B", "C"}, nullptr));
    EXPECT_FALSE(fs::exists(SourceMapFileName(p, 2))) << "no map given: none kept";
    const std::vector<int> lines{1, 7, 9};
    ASSERT_TRUE(WriteCompiledFile(p, 2, {"P1= 2 M1", "A,B", "C"}, &lines));
    read = ReadCompiled(p, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sourceLines, (std::vector<int>{1, 7, 7, 9}));

    // A compiled file written anew without its map (by an older station or by hand) must not
    // borrow the lines of the map left beside it.
    ASSERT_TRUE(WriteFileAtomic(CompiledFileName(p, 2), "P1= 2 M1\r\nC\r\nA,B\r\n"));
    read = ReadCompiled(p, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lines.size(), 5u);
    EXPECT_TRUE(read->sourceLines.empty());
}

TEST_F(Session, CompensationRewritesTheWholeOutput) {
    machine.compensation = true;
    session.SetMachine(machine);
    const auto lines = session.CompileLines(Program("A.NC", "G71 X600 Y400 Z18\n"), 1);
    ASSERT_TRUE(lines);
    ASSERT_FALSE(lines->empty());
    EXPECT_EQ(lines->front(), "P1= 1 M1"); // no empty first line after compensation
    EXPECT_EQ(lines->back(), "-END-");
}

TEST_F(Session, UpToDateByFileTimesAndChangeStamp) {
    const std::string p = Program("P.NC", "G71 X600 Y400 Z18\n");
    const std::string c = CompiledFileName(p, 1);
    EXPECT_FALSE(session.IsCompiledCurrent(p, 1)); // no compiled file
    ASSERT_TRUE(session.CompileProgram(p, 1));
    const auto now = fs::file_time_type::clock::now();
    SetTime(p, now - std::chrono::hours(2));
    SetTime(c, now - std::chrono::hours(2));
    EXPECT_TRUE(session.IsCompiledCurrent(p, 1)); // equal times: reused
    SetTime(c, now - std::chrono::hours(2) + std::chrono::seconds(1));
    EXPECT_TRUE(session.IsCompiledCurrent(p, 1));
    SetTime(p, now - std::chrono::hours(1));
    EXPECT_FALSE(session.IsCompiledCurrent(p, 1)); // program newer
    EXPECT_FALSE(session.LoadCompiled(p, 1));      // not current yet: no waiting
    EXPECT_TRUE(session.CompileIfNeeded(p, 1));
    EXPECT_FALSE(session.CompileIfNeeded(p, 1));
    // A change stamp after the compiled file makes it stale.
    WriteIni("System", "DateChange", "12-31-2099");
    WriteIni("System", "TimeChange", "00:00:00");
    EXPECT_FALSE(session.IsCompiledCurrent(p, 1));
}

TEST_F(Session, VariablesCarryOverFromOneCompilationToTheNext) {
    const std::string a = Program("A.NC", "G71 X600 Y400 Z18\n!A=25\n");
    const std::string b = Program("B.NC", "G71 X600 Y400 Z18\nG81 Z18 T1 X=A Y10\n");
    ASSERT_TRUE(session.CompileLines(a, 1));
    const auto lines = session.CompileLines(b, 1);
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[3], "G81U-18.0X25.0Y10.0Z0.0A1");
}

TEST_F(Session, MissingProgramWritesNothing) {
    EXPECT_FALSE(session.CompileProgram((dir_ / "NONE.NC").string(), 1));
    EXPECT_FALSE(fs::exists(dir_ / "CMP" / "NONE.NC.CP1"));
    EXPECT_FALSE(session.CompileLines(Program("A.NC", "G71 X1\n"), 13));
}

TEST_F(Session, TheHolePassUsesTheInjectedOptimizer) {
    session.SetOptimizer([](OptimizerInput in, CompileStatusLog&, const std::function<void()>&) {
        OptimizerResult r;
        r.ok = true;
        for (size_t i = 1; i < in.holes.size(); ++i) {
            DrillHitRec h;
            h.X = in.holes[i].X;
            h.Y = in.holes[i].Y;
            h.Z = in.holes[i].Z;
            h.Spindles = "1";
            r.hits.push_back(h);
        }
        return r;
    });
    const auto lines = session.CompileLines(
        Program("H.NC", "G71 X600 Y400 Z18\nG81 X10 Y10 Z18 R54=5\nG81 X20 Y10 Z18 T1\n"), 1);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines,
              (std::vector<std::string>{"", "P1= 1 M1", "P31=40", "G81U-18.0X10.0Y10.0Z0.0A1",
                                        "G81U-18.0X20.0Y10.0Z0.0A1", "-END-"}));
    EXPECT_EQ(session.LastStats().holes, 1);
    EXPECT_EQ(session.LastStats().headStrokes, 1);
}

// Garbage in a part program gives warnings or nothing for the bad statement, never a crash,
// a hang or a loop.
TEST_F(Session, GarbageNeverCrashesOrHangs) {
    std::mt19937 rng(12345);
    const std::string alphabet = "GXYZIJKUPQFSTARD0123456789.-+=!*;()/, \t\x01\x04\xff";
    std::vector<std::string> lines = {
        "",
        "G71 X1E300 Y-1E300 Z1D999",
        "G185 X0 I1E308 K1E-300 T1",
        "G184 Y0 J1E5 T" + std::string(500, '9') + "-01",
        "G81 T" + std::string(2000, '-') + "5",
        "G151 X=((((((( Y=)))))) R50=3",
        "G150(((((((( A=1/0 B=SQR(-1) C=((",
        "G2 X1 Y1 A1E300",
        "G88 P99999999999 T1 S1E300",
        std::string(1 << 20, 'G'),
        std::string("G81\0X1\0R54=5", 13),
    };
    for (int n = 0; n < 300; ++n) {
        std::string l;
        const int len = static_cast<int>(rng() % 60);
        for (int i = 0; i < len; ++i)
            l += alphabet[rng() % alphabet.size()];
        lines.push_back(l);
    }
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    const auto out = session.CompileLines(Program("JUNK.NC", text), 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->back(), "-END-");
    const std::string binary = Program("BIN.NC", std::string("\x7f"
                                                             "ELF\0\0\xff\xfe\r\r\n",
                                                             10));
    EXPECT_TRUE(session.CompileProgram(binary, 1));
    EXPECT_TRUE(fs::exists(CompiledFileName(binary, 1)));
}

// The compiler takes each statement as it is scanned, yet the program compiles as if it had
// been scanned whole first: a later header's thickness holds for every statement, the
// scanner's messages come once and before the compiler's.
TEST_F(Session, StatementsCompiledOnTheWaySeeTheWholeScan) {
    const auto lines = session.CompileLines(Program("T.NC", "G71 X600 Y400 Z18\n"
                                                            "G88 X10 Y10 Z6\n"
                                                            "G81 X20 Y10 Z5 T1\n"
                                                            "G81 X30 Y5O Z5 T1\n"
                                                            "G71 X600 Y400 Z25\n"
                                                            "G81 X40 Y10 Z5 T1\n"),
                                            1);
    ASSERT_TRUE(lines);
    int strokes = 0;
    for (const auto& l : *lines) {
        if (l.rfind("G81", 0) != 0) continue;
        ++strokes;
        EXPECT_EQ(l.substr(0, 9), "G81U-25.0") << l;
        EXPECT_NE(l.find("Z-20.0A1"), std::string::npos) << l;
    }
    EXPECT_EQ(strokes, 3);
    const std::string& text = log.Text();
    const size_t warning = text.find("Y5O is not wholly a number");
    ASSERT_NE(warning, std::string::npos) << text;
    EXPECT_EQ(text.find("Y5O", warning + 1), std::string::npos) << text; // once
    EXPECT_LT(warning, text.find("Substituting Router Tool")) << text;
}

// A compiled file written piece by piece while it is made holds the whole compilation's
// text, also when a later header makes the program compile once more.
TEST_F(Session, CompiledFileWrittenInPiecesHoldsTheWholeText) {
    std::string program = "G71 X600 Y400 Z18\nG88 X10 Y10 Z6 T3\n";
    for (int i = 0; i < 100000; ++i)
        program +=
            "G1 X" + std::to_string(10 + i % 500) + " Y" + std::to_string(10 + i % 300) + "\n";
    const std::string once = Program("ONCE.NC", program);
    const std::string twice = Program("TWICE.NC", program + "G71 X600 Y400 Z25\n");
    for (const std::string& p : {once, twice}) {
        std::string whole;
        ASSERT_TRUE(session.CompileText(p, 1, whole));
        ASSERT_GT(whole.size(), 2u << 20); // more than one piece
        ASSERT_TRUE(session.CompileProgram(p, 1));
        EXPECT_TRUE(ReadWholeFile(CompiledFileName(p, 1)) == whole) << p;
    }
}

// An inch panel's thickness is converted for the compiler and for the next program, not for
// the values of its own program.
TEST_F(Session, InchThicknessReachesTheNextProgramOnly) {
    ASSERT_TRUE(session.CompileLines(Program("I.NC", "G71 X10 Y10 Z1\nG150() A=S\n"), 1));
    EXPECT_EQ(session.Vars()['A'], 1.0f);
    EXPECT_EQ(session.Vars()['S'], static_cast<float>(1.0f * 25.4));
}

} // namespace
} // namespace kvn
