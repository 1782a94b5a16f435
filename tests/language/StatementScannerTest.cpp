/*
 * Feeds program lines one at a time to StatementScanner::ScanLine and checks the line it rewrites
 * in place. It also checks what the scanner keeps in StatementList or TailList, the variables it
 * sets and what it writes to CompileStatusLog. The fixture shares one variable table and one log
 * among the scanners a test makes, and installs a hole collector that records the lines handed to
 * it. The tests cover comment removal and expressions, setting variables, G151/G152 condition
 * blocks, routing of hole lines and mirror words. They also cover the errors and warnings for
 * values that are not finite numbers or are read only in part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/StatementScanner.h"
#include "language/Words.h"
#include "log/CompileStatusLog.h"

namespace kvn {
namespace {

// Every scanner a test makes shares vars and log, so values set in one case carry into the next.
struct ScannerFixture : ::testing::Test {
    ProgVars vars;
    CompileStatusLog log;
    std::vector<std::string> collected;

    // The installed collector records each line handed to it and returns true, which keeps that
    // line out of the statement list.
    StatementScanner Make(bool faceSwap = false) {
        StatementScanner s(vars, log, faceSwap);
        s.SetHoleCollector([this](StatementScanner&, const std::string& line, int) {
            collected.push_back(line);
            return true;
        });
        return s;
    }
    // Takes the line by value, so the text ScanLine rewrites in it can be returned.
    static std::string Scan(StatementScanner& s, std::string line) {
        s.ScanLine(line);
        return line;
    }
};

TEST_F(ScannerFixture, RewritesLinesAsTheAuthorMeantThem) {
    // With A = 6 and B = 2, X=A*2 becomes 12 and Y=B+5 becomes 7, each written after a blank; 10/3
    // is written with six decimals.
    vars['A'] = 6;
    vars['B'] = 2;
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"   ; only a comment", ""},
        {"* a comment line", ""},
        {"G1 X10 ; trailing comment", "G1 X10"},
        {"G1 X=A*2 Y=B+5", "G1 X 12Y 7"},
        {"G1 X=10/3", "G1 X 3.333333"},
        {"G1 X=A Y50 F=B", "G1 X 6Y50 2"}, // only the first word after a value survives
        {"=5", ""},
        {"G1 X=  A  Y3", "G1 X 6Y3"}, // runs of blanks separate items once
        {"G81 X10 R54=5", "G81 X10 \x04"
                          "5"}, // parameter words become markers
    };
    // A fresh scanner for each case keeps one case's state out of the next.
    for (const auto& c : cases) {
        StatementScanner s = Make();
        EXPECT_EQ(Scan(s, c.in), c.out) << c.in;
    }
}

TEST_F(ScannerFixture, ShorthandAndG150SetVariables) {
    StatementScanner s = Make();
    // The shorthand is rewritten as a G150 line and sets A at once.
    EXPECT_EQ(Scan(s, "!A=10"), "G150() A 10");
    EXPECT_EQ(vars['A'], 10);
    vars['C'] = 7;
    EXPECT_EQ(Scan(s, "G150(ANY TEXT) B=2*C"), "G150(ANY TEXT) B=2*C");
    EXPECT_EQ(vars['B'], 14);
    // D and E are variables, not exponent letters; a value text holding the next letter's
    // word gives its leading expression.
    Scan(s, "G150() D=3 E=D*2");
    EXPECT_EQ(vars['D'], 3);
    EXPECT_EQ(vars['E'], 6);
    // Entry 0 and the three lines.
    EXPECT_EQ(s.StatementList().size(), 4u);
}

TEST_F(ScannerFixture, HeaderSetsPanelVariablesAndUnits) {
    StatementScanner s = Make();
    // G70 takes X, Y and Z into L, H and S and sets the inch factor 25.4.
    Scan(s, "G70 X14 Y10 Z0.75");
    EXPECT_EQ(vars['L'], 14);
    EXPECT_EQ(vars['H'], 10);
    EXPECT_EQ(vars['S'], 0.75f);
    EXPECT_EQ(s.UnitFactor(), 25.4);
}

TEST_F(ScannerFixture, ConditionBlocks) {
    struct Case {
        const char* condition;
        bool keeps;
    } cases[] = {
        {"G151 X5 Y7 R50=0", true},                    // 5 < 7
        {"G151 X5 Y7 R50=1", false},                   // 5 > 7
        {"G151 X5 Y5 R50=2", true},                    // =
        {"G151 X5 Y7 R50=5", true},                    // <>
        {"G151 R50=1 R51=0 R52=0 X8 Y7 I1 J2", true},  // 8 > 7 and 1 < 2
        {"G151 R50=1 R51=0 R52=1 X8 Y7 I1 J2", false}, // ... and 1 > 2
        {"G151 R50=0 R51=1 R52=1 X8 Y7 I1 J2", false}, // 8 < 7 or 1 > 2
        {"G151 R50=0 R51=4 R52=0 X8 Y7 I0 J2", true},  // ((8 < 7) = 0) < 2
    };
    for (const auto& c : cases) {
        StatementScanner s = Make();
        Scan(s, c.condition);
        Scan(s, "G1 X1");
        // Inside a skipped block this G151 is not evaluated, so the single G152 still ends the
        // skip.
        Scan(s, "G151 X1 Y2 R50=0"); // not evaluated inside a skipped block
        Scan(s, "G152");
        Scan(s, "G1 X2");
        // Kept: entry 0, the G151 lines, G1 X1, G152, G1 X2. Skipped: entry 0, G1 X2.
        EXPECT_EQ(s.StatementList().size(), c.keeps ? 6u : 2u) << c.condition;
        EXPECT_EQ(s.StatementList().back(), "G1 X2") << c.condition;
    }
}

TEST_F(ScannerFixture, OperatorOutOfRangeSkipsTheBlockAndSaysWhere) {
    StatementScanner s = Make();
    // Operator 9 is out of range: the block is skipped, and the log names the whole line without
    // any warning.
    Scan(s, "G151 X5 Y7 R50=9");
    Scan(s, "G1 X1");
    Scan(s, "G152");
    EXPECT_EQ(s.StatementList().size(), 1u);
    EXPECT_NE(log.Text().find("G151 X5 Y7 R50=9"), std::string::npos);
    EXPECT_EQ(log.Text().find("WAR"), std::string::npos);
}

TEST_F(ScannerFixture, HoleStatementsAreDecidedByTheFirstGWord) {
    StatementScanner s = Make();
    // Here only lines whose first G word is 81 or 185 and whose R54 has a value reach the
    // collector; the other two remain statements, alongside entry 0 and the header.
    Scan(s, "G71 X600 Y400 Z18");
    Scan(s, "G55 G81 X10 Y20 R54=5");  // first G word 55: stored
    Scan(s, "G81 X10 Y20 R54=");       // nothing after the word: stored
    Scan(s, "G81 X10 Y20 R54=5");      // taken
    Scan(s, "G185 X10 I90 K32 R54=5"); // taken
    EXPECT_EQ(collected.size(), 2u);
    EXPECT_EQ(s.StatementList().size(), 4u);
}

TEST_F(ScannerFixture, LinesAfterTheFirstHoleGoToTheTail) {
    StatementScanner s = Make();
    s.SetHoleCollector([](StatementScanner& sc, const std::string&, int) {
        sc.SetHolesSeen();
        return true;
    });
    // Once the collector calls SetHolesSeen, later lines go to TailList, and the line after the
    // hole is the tail's second entry.
    Scan(s, "G71 X600 Y400 Z18");
    Scan(s, "G1 X1");
    Scan(s, "G81 X1 Y1 R54=5");
    Scan(s, "G1 X2");
    EXPECT_EQ(s.StatementList().size(), 3u);
    ASSERT_EQ(s.TailList().size(), 2u);
    EXPECT_EQ(s.TailList()[1], "G1 X2");
}

TEST_F(ScannerFixture, MirrorWordsOfTheLineMirrorItsValues) {
    vars['L'] = 600;
    vars['H'] = 400;
    float y = 0;
    auto probe = [&](bool faceSwap, const char* line) {
        StatementScanner s(vars, log, faceSwap);
        s.SetHoleCollector([&y](StatementScanner& sc, const std::string&, int) {
            y = sc.GetAwkValY();
            return true;
        });
        std::string l = line;
        s.ScanLine(l);
        return s.MirrorMode();
    };
    // With H = 400, G55 gives mirror mode 1 and Y becomes 400 - 20 = 380; with faceSwap the same
    // line gives mode 0 and Y stays 20.
    EXPECT_EQ(probe(false, "G81 X10 Y20 R54=5 G55"), 1);
    EXPECT_EQ(y, 380);
    EXPECT_EQ(probe(true, "G81 X10 Y20 R54=5 G55"), 0);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(probe(false, "G81 X10 Y20 R54=5 G54 G57"), 0); // the leftmost mirror word wins
    StatementScanner s(vars, log, false);
    // A trailing slash on G56 sets the other mirror mode to 2 and leaves MirrorMode at 0.
    std::string slash = "G1 X1 G56/";
    s.ScanLine(slash);
    EXPECT_EQ(s.AltMirrorMode(), 2);
    EXPECT_EQ(s.MirrorMode(), 0);
}

// A value that is no number must never become a 0 the machine goes to.
TEST_F(ScannerFixture, NumbersThatCannotBeNumbersAreErrorsAndTheStatementIsDropped) {
    // 300 nested parentheses, beyond the 200-level limit that the error names.
    const std::string deep =
        "G81 T1 Y1 Z1 X=" + std::string(300, '(') + "1" + std::string(300, ')');
    struct Case {
        std::string line;
        const char* named; // what the error line must name
    } cases[] = {
        {"G81 T1 X=10^400 Y1 Z1", "line 2: X=10^400 is not a finite number"},
        {"G81 T1 X=-10^400 Y1 Z1", "X=-10^400 is not a finite number"},
        {"G81 T1 Y1 X=2^2^2^2^2^2^2^2^2^2^2", "X=2^2^2^2^2^2^2^2^2^2^2 is not a finite number"},
        {"G81 T1 Y1 X=10^39", "X=10^39 is not a finite number"}, // beyond single precision
        {"G81 T1 Y1 X=1/0", "X=1/0 is not a finite number"},
        {"G81 T1 Xnan Y1 Z1", "Xnan is not a finite number"},
        {"G81 T1 X-INF Y1 Z1", "X-INF is not a finite number"},
        {"G81 T1 X1E400 Y1 Z1", "X1E400 is not a finite number"},
        {deep, "nests deeper than 200 levels"},
        {"G81 X=10^400 Y1 Z1 T1 R54=5", "X=10^400"}, // a hole is not collected either
    };
    for (const auto& c : cases) {
        log.Write("");
        collected.clear();
        StatementScanner s = Make();
        s.SetSourceName("PANEL");
        Scan(s, "G71 X600 Y400 Z18");
        Scan(s, c.line);
        EXPECT_NE(log.Text().find(std::string("   ERROR: PANEL ") + "line 2: "), std::string::npos)
            << c.line << "\n"
            << log.Text();
        EXPECT_NE(log.Text().find(c.named), std::string::npos) << c.line << "\n" << log.Text();
        EXPECT_NE(log.Text().find("statement not compiled"), std::string::npos) << c.line;
        // A failed value turns the log red and drops the statement: only entry 0 and the header
        // remain, and no hole is collected.
        EXPECT_EQ(log.Background(), CompileStatusLog::Colour::Red) << c.line;
        EXPECT_EQ(s.StatementList().size(), 2u) << c.line; // entry 0 and the header
        EXPECT_TRUE(collected.empty()) << c.line;
    }
}

TEST_F(ScannerFixture, VariablesAndConditionsThatCannotBeReadSetNothing) {
    StatementScanner s = Make();
    vars['A'] = 1;
    vars['B'] = 2;
    // An unreadable value sets nothing, and a bad C on a G150 line keeps B from being set as well.
    Scan(s, "!A=10^400");
    Scan(s, "G150(DATA) B=3 C=2^2000");
    EXPECT_EQ(vars['A'], 1);
    EXPECT_EQ(vars['B'], 2); // not set halfway
    // A condition that cannot be read skips its block, so only entry 0 remains.
    Scan(s, "G151 Xnan Y7 R50=0");
    Scan(s, "G1 X1"); // skipped: the condition could not be read
    Scan(s, "G152");
    EXPECT_EQ(s.StatementList().size(), 1u);
    EXPECT_NE(log.Text().find("A=10^400"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("C=2^2000"), std::string::npos) << log.Text();
}

// Words the compiler reads only in part: compiled as the dialect reads them, with a warning.
TEST_F(ScannerFixture, WordsReadOnlyInPartAreCompiledWithAWarning) {
    struct Case {
        const char* line;
        const char* stored;
        const char* warning; // empty: none
    } cases[] = {
        {"G81 T1 X10 Y5O Z1", "G81 T1 X10 Y5O Z1", "Y5O is not wholly a number, read as 5"},
        {"G81 X=1 Y1 Z1 T1", "G81 X 1Y1",
         "X=1 Y1 Z1 T1: only one word after a value is kept, Z1 T1 dropped"},
        {"G1 X=A Y50 F=B", "G1 X 6Y50 2", "F dropped"},
        {"G1 X=W Y2", "G1 X 0Y2", "X=W is not wholly an expression, read as 0"}, // no variable W
        // Forms of the dialect that are whole numbers.
        {"G56/ G85 X10 Y20 Z5 Q300 T0101-05", "G56/ G85 X10 Y20 Z5 Q300 T0101-05", ""},
        {"g81 x1.5 y-2 z+3 t1,2,3 f2e3", "g81 x1.5 y-2 z+3 t1,2,3 f2e3", ""},
        {"G151 R50=1 Y400 X=A",
         "G151 \x01"
         "1 Y400 X 6",
         ""},
        {"' G81 Y5O", "' G81 Y5O", ""}, // never compiled
    };
    vars['A'] = 6;
    vars['B'] = 2;
    // Y5O holds a letter O, so only the 5 is read. The whole-number forms G56/, T0101-05, t1,2,3
    // and f2e3 raise no warning.
    for (const auto& c : cases) {
        log.Write("");
        StatementScanner s = Make();
        EXPECT_EQ(Scan(s, c.line), c.stored);
        if (*c.warning) {
            EXPECT_NE(log.Text().find(std::string("   WARNING: line 1: ")), std::string::npos)
                << c.line << "\n"
                << log.Text();
            EXPECT_NE(log.Text().find(c.warning), std::string::npos) << c.line << "\n"
                                                                     << log.Text();
        } else {
            EXPECT_EQ(log.Text(), "") << c.line;
        }
        // Words read only in part warn but never raise an error.
        EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << c.line;
    }
}

TEST_F(ScannerFixture, TheDescriptionLineIsNoStatementToCheck) {
    StatementScanner s = Make();
    Scan(s, "G71 X600 Y400 Z18");
    // Neither a description without parentheses after the header nor a parenthesized remark on a
    // hole line may put anything in the log.
    Scan(s, "ADJUSTABLE SHELF, NO PARENTHESES");
    Scan(s, "G81 T1 X10 Y10 Z5 (A REMARK WITH WORDS)");
    EXPECT_EQ(log.Text(), "");
}

} // namespace
} // namespace kvn
