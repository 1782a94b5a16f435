// The stroke sequencing through the whole compile road, on a demo program.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"

namespace kvn {
namespace {

struct Compiled {
    std::vector<std::string> lines;
    HolePassStats stats;
    std::string log;
};

// Each call builds its own log and session over the demo home, so the stats and the log text
// belong to this one compilation; value() throws if GABLE does not compile.
Compiled Compile(Sequencing sequencing, bool compare = false) {
    SetAppDir(std::string(KVN_DEMO_HOME) + "/");
    CompileStatusLog log;
    CompilerSession session(log);
    session.LoadMachine();
    session.Machine().sequencing = sequencing;
    session.SetCompareOrders(compare);
    Compiled c;
    c.lines = session.CompileLines(std::string(KVN_DEMO_HOME) + "/programs/GABLE", 1).value();
    c.stats = session.LastStats();
    c.log = log.Text();
    return c;
}

TEST(SequencingSession, DemoGableGetsTheSameLinesInAShorterOrder) {
    const Compiled exact = Compile(Sequencing::Exact);
    const Compiled shortest = Compile(Sequencing::Shortest);
    EXPECT_NE(shortest.lines, exact.lines);
    // Sorting both copies checks that Shortest only reorders: it must give the same lines, each as
    // many times, just in another order.
    std::vector<std::string> a = exact.lines, b = shortest.lines;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    // Exact leaves shortestTravel at 0 and writes no Head Travel line, while Shortest reports the
    // Exact order's travel beside its own shorter one.
    EXPECT_EQ(exact.stats.shortestTravel, 0) << "not measured unless asked";
    EXPECT_EQ(shortest.stats.exactTravel, exact.stats.exactTravel);
    EXPECT_LT(shortest.stats.shortestTravel, exact.stats.exactTravel);
    EXPECT_EQ(exact.log.find("Head Travel"), std::string::npos);
    EXPECT_NE(shortest.log.find("   Sequencing Head Positions\n   Head Travel:  8.03 m before,  "
                                "4.88 m after\n"),
              std::string::npos)
        << shortest.log;

    // With compare on, Exact keeps its own order but also measures the shortest travel, which must
    // match what Shortest reported.
    const Compiled measured = Compile(Sequencing::Exact, true);
    EXPECT_EQ(measured.lines, exact.lines);
    EXPECT_EQ(measured.stats.shortestTravel, shortest.stats.shortestTravel);
}

} // namespace
} // namespace kvn
