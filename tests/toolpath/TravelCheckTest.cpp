#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolpath/TravelCheck.h"
#include "toolpath/Toolpath.h"

namespace kvn {
namespace {

LimitsRec Limits() {
    LimitsRec l;
    const double lo[3] = {-400, -10, -250}, hi[3] = {5900, 3200, 150};
    for (int a = 0; a < 3; ++a) {
        l.NegLim[a] = lo[a];
        l.PosLim[a] = hi[a];
    }
    return l;
}

std::vector<TravelFinding> Check(const std::vector<std::string>& body,
                                 const LimitsRec& limits = Limits()) {
    std::vector<std::string> lines{"", "", "P1= 1 M1"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("-END-");
    MachineSetup m;
    return CheckTravel(ReadToolpath(lines, m, 1), limits);
}

TEST(TravelCheck, FindsEachPositionBeyondTheLimits) {
    struct Case {
        const char* name;
        std::vector<std::string> body;
        int line;
        char axis;
        double value;
    };
    const std::vector<Case> cases = {
        {"saw cut ending beyond X", {"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4"}, 3, 'X', 6310},
        {"stroke start beyond -X", {"G81U-100.0X-450.0Y100.0Z-50.0F3000A1"}, 3, 'X', -450},
        {"stroke bottom beyond Z", {"G81U-100.0X100.0Y100.0Z160.0F3000A1"}, 3, 'Z', 160},
        // Both ends inside; the arc bulges past Y 3200 on its way.
        {"arc bulging beyond Y",
         {"G88U-133.0X1000.0Y3150.0Z-102.0R6F5000B8", "G03I100J0K0X1200.0Y3150.0Z-102.0"}, 4,
         'Y', 3250},
    };
    for (const auto& c : cases) {
        const auto f = Check(c.body);
        ASSERT_EQ(f.size(), 1u) << c.name;
        EXPECT_EQ(f[0].line, c.line) << c.name;
        EXPECT_EQ(f[0].axis, c.axis) << c.name;
        EXPECT_NEAR(f[0].value, c.value, 1e-9) << c.name;
        EXPECT_EQ(f[0].text, c.body.back()) << c.name;
    }
    // The next line starts where the cut ended: reported once, on the line that went there.
    EXPECT_EQ(Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4",
                     "G81U-100.0X100.0Y100.0Z-50.0F3000A1"})
                  .size(),
              1u);
    // The same arc the other way round stays below the limit.
    EXPECT_TRUE(Check({"G88U-133.0X1000.0Y3150.0Z-102.0R6F5000B8",
                       "G02I100J0K0X1200.0Y3150.0Z-102.0"})
                    .empty());
}

TEST(TravelCheck, AxesWithoutLimitsAreNotChecked) {
    LimitsRec l = Limits();
    l.NegLim[0] = l.PosLim[0] = 0;
    EXPECT_TRUE(Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4"}, l).empty());
}

TEST(TravelCheck, FindingNamesProgramLineAndAxisAsAWarning) {
    const auto f = Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4"});
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(TravelFindingText("RAIL", f[0]),
              "   WARNING: RAIL line 3 leaves the travel of X: 6310.0 beyond 5900.0 "
              "(G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4)");
}

} // namespace
} // namespace kvn
