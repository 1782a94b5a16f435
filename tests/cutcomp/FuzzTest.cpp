// Random and degenerate statements: the pass must finish, keep the array's shape and never
// write a number that is not finite.
#include "CompTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace kvn {
namespace {

bool HasBadNumber(const std::string& s) {
    std::string low;
    for (char c : s)
        low.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return low.find("nan") != std::string::npos || low.find("inf") != std::string::npos;
}

TEST(CompFuzz, RandomProgramsFinishWithFiniteOutput) {
    std::mt19937 rng(20240607);
    // Few distinct values, so that points coincide and lines run back on themselves often.
    const double values[] = {0, 0, 1, -1, 0.0004, 2.5, 5, 10, -10, 0.1, 1e-9, 30, 1e12, -1e300};
    auto val = [&] {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.10g", values[rng() % std::size(values)]);
        return std::string(buf);
    };
    const char* codes[] = {"G88", "G88",   "G01",   "G01", "G01", "G02", "G03", "G02",
                           "G03", "G88.1", "G88.3", "G81", "",    "G1",  "G88 "};
    CutterCompensator comp; // one compensator: the writer's state runs across the programs
    CompileStatusLog log;
    size_t statements = 0;
    for (int program = 0; program < 400; ++program) {
        std::vector<std::string> lines;
        const int n = static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) {
            std::string s = codes[rng() % std::size(codes)];
            const unsigned shape = rng() % 4;
            if (shape == 0) s += "R" + val();
            if (shape == 1) s += "I" + val() + "J" + val() + "K0";
            s += "X" + val() + "Y" + val();
            if (rng() % 3) s += "Z" + val();
            if (rng() % 2) s += "F" + val();
            if (rng() % 5 == 0) s += "R" + val();
            if (rng() % 17 == 0) s = "X" + s.substr(0, rng() % (s.size() + 1)); // garbage
            lines.push_back(s);
        }
        const std::vector<std::string> out = test::Compensate(comp, lines, &log);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), "-END-");
        for (const std::string& s : out)
            ASSERT_FALSE(HasBadNumber(s)) << s;
        statements += out.size();
    }
    EXPECT_GT(statements, 400u);
}

} // namespace
} // namespace kvn
