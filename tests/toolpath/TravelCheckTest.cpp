#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolpath/Toolpath.h"
#include "toolpath/TravelCheck.h"

namespace kvn {
namespace {

// The travel is X -400 to 5900, Y -10 to 3200 and Z -250 to 150; each travel case crosses one of
// these bounds.
LimitsRec Limits() {
    LimitsRec l;
    const double lo[3] = {-400, -10, -250}, hi[3] = {5900, 3200, 150};
    for (int a = 0; a < 3; ++a) {
        l.NegLim[a] = lo[a];
        l.PosLim[a] = hi[a];
    }
    return l;
}

// Uses a default MachineSetup, unlike CheckOnPanel, so only the lines' coordinates and the limits
// passed in decide the findings.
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
    // In the arc case, G03 from (1000, 3150) with I100 has centre (1100, 3150) and radius 100.
    // Going from 180 degrees down to 0 it passes 90, where Y is 3150 + 100 = 3250, above 3200
    // although both ends lie at 3150. The G02 version passes 270 degrees instead and only reaches
    // Y 3050.
    const std::vector<Case> cases = {
        {"saw cut ending beyond X", {"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4"}, 3, 'X', 6310},
        {"stroke start beyond -X", {"G81U-100.0X-450.0Y100.0Z-50.0F3000A1"}, 3, 'X', -450},
        {"stroke bottom beyond Z", {"G81U-100.0X100.0Y100.0Z160.0F3000A1"}, 3, 'Z', 160},
        // Both ends inside; the arc bulges past Y 3200 on its way.
        {"arc bulging beyond Y",
         {"G88U-133.0X1000.0Y3150.0Z-102.0R6F5000B8", "G03I100J0K0X1200.0Y3150.0Z-102.0"},
         4,
         'Y',
         3250},
    };
    // Each body gives exactly one finding. It names the last body line and holds that line's text
    // verbatim.
    for (const auto& c : cases) {
        const auto f = Check(c.body);
        ASSERT_EQ(f.size(), 1u) << c.name;
        EXPECT_EQ(f[0].line, c.line) << c.name;
        EXPECT_EQ(f[0].axis, c.axis) << c.name;
        EXPECT_NEAR(f[0].value, c.value, 1e-9) << c.name;
        EXPECT_EQ(f[0].text, c.body.back()) << c.name;
    }
    // The next line starts where the cut ended: reported once, on the line that went there.
    EXPECT_EQ(
        Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4", "G81U-100.0X100.0Y100.0Z-50.0F3000A1"})
            .size(),
        1u);
    // The same arc the other way round stays below the limit.
    EXPECT_TRUE(
        Check({"G88U-133.0X1000.0Y3150.0Z-102.0R6F5000B8", "G02I100J0K0X1200.0Y3150.0Z-102.0"})
            .empty());
}

TEST(TravelCheck, AxesWithoutLimitsAreNotChecked) {
    // Zero for both limits of an axis leaves it unchecked: the X 6310 saw cut that is otherwise
    // reported now gives no finding.
    LimitsRec l = Limits();
    l.NegLim[0] = l.PosLim[0] = 0;
    EXPECT_TRUE(Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4"}, l).empty());
}

TEST(TravelCheck, FindingNamesProgramLineAndAxisAsAWarning) {
    const auto f = Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4"});
    ASSERT_EQ(f.size(), 1u);
    // Values and limits print with one decimal. The line text follows in brackets, and three
    // blanks lead the warning.
    EXPECT_EQ(TravelFindingText("RAIL", f[0]),
              "   WARNING: RAIL line 3 leaves the travel of X: 6310.0 beyond 5900.0 "
              "(G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4)");
    // The saw cut's X and the stroke's Z 160 give two findings. The question names only the first
    // and counts the other as "and 1 more".
    const auto two =
        Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4", "G81U-100.0X100.0Y100.0Z160.0F3000A1"});
    EXPECT_EQ(TravelQuestion("RAIL.NC", two),
              "RAIL.NC, line 3 (X 6310.0 beyond 5900.0) and 1 more, leaves the machine's "
              "travel. Run anyway?");
}

// A 600 x 400 panel at the origin; spindle 1 a drill 5 mm offset in X, spindle 28 a 10 mm
// router, spindle 27 a saw.
struct PanelCase {
    const char* name;
    std::vector<std::string> body;
    int findings;
    char axis;
    double value; // the point beyond the edge (spindle or tool axis)
    double limit; // the edge
};

// The panel is set on the path by hand, with corners (0, 0) and (600, 400) and hasPanel on. Tools
// 1, 27 and 28 are filled into a 30-entry table so that spindle numbers index it.
std::vector<TravelFinding> CheckOnPanel(const std::vector<std::string>& body) {
    std::vector<std::string> lines{"", "", "P1= 1 M1"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("-END-");
    MachineSetup m;
    m.tools.resize(30);
    m.tools[1].ToolKind = kBlindDrill;
    m.tools[1].XOffset = 5;
    m.tools[1].Diameter = 8;
    m.tools[27].ToolKind = kGrooveSaw;
    m.tools[27].Diameter = 120;
    m.tools[28].ToolKind = kVerticalRouter;
    m.tools[28].Diameter = 10;
    Toolpath path = ReadToolpath(lines, m, 1);
    path.hasPanel = true;
    path.panelX0 = 0;
    path.panelY0 = 0;
    path.panelX1 = 600;
    path.panelY1 = 400;
    return CheckPanel(path, m);
}

TEST(PanelCheck, FindsWhatMissesThePanelBeyondItsTolerance) {
    // X 95 plus the drill's XOffset 5 puts the spindle at 100. At X 595.4 the spindle is 0.4 past
    // 600 and passes; at X 596 it is at 601 and is reported. The router's centre may go its 5 mm
    // radius past the edge: 605 passes, while 606 is reported with the centre as its value. The
    // arc centred at (200, 400) with radius 100 reaches Y 500.
    const std::vector<PanelCase> cases = {
        {"hole on the panel", {"G81U-100.0X95.0Y100.0Z-50.0F3000A1"}, 0, 'X', 0, 0},
        // The spindle, not the head's reference point, is what must meet the panel.
        {"hole at the edge within the tolerance",
         {"G81U-100.0X595.4Y100.0Z-50.0F3000A1"},
         0,
         'X',
         0,
         0},
        {"hole beyond X", {"G81U-100.0X596.0Y100.0Z-50.0F3000A1"}, 1, 'X', 601, 600},
        {"hole beyond -Y", {"G81U-100.0X95.0Y-3.0Z-50.0F3000A1"}, 1, 'Y', -3, 0},
        {"router centre within its radius",
         {"G88U-133.0X100.0Y100.0Z-10.0F5000B8", "G1 X605 Y100Z-10.0F5000"},
         0,
         'X',
         0,
         0},
        {"router centre beyond its radius",
         {"G88U-133.0X100.0Y100.0Z-10.0F5000B8", "G1 X606 Y100Z-10.0F5000"},
         1,
         'X',
         606,
         600},
        // Both ends inside, the arc bulges 10 beyond Y 400.
        {"arc bulging off the panel",
         {"G88U-133.0X100.0Y400.0Z-10.0F5000B8", "G03I100J0K0X300.0Y400.0Z-10.0"},
         1,
         'Y',
         500,
         400},
        {"saw cut starting before the panel",
         {"G85U-73.0X-2.0Y100.0Z-4.0Q600.0F8000B4"},
         1,
         'X',
         -2,
         0},
    };
    for (const auto& c : cases) {
        const auto f = CheckOnPanel(c.body);
        ASSERT_EQ(f.size(), static_cast<size_t>(c.findings)) << c.name;
        if (c.findings == 0) continue;
        EXPECT_EQ(f[0].kind, FindingKind::Panel) << c.name;
        EXPECT_EQ(f[0].axis, c.axis) << c.name;
        EXPECT_NEAR(f[0].value, c.value, 1e-9) << c.name;
        EXPECT_NEAR(f[0].limit, c.limit, 1e-9) << c.name;
        EXPECT_EQ(f[0].line, static_cast<int>(2 + c.body.size())) << c.name;
    }
    Toolpath none;
    EXPECT_TRUE(CheckPanel(none, MachineSetup{}).empty()) << "no panel, no check";
}

TEST(PanelCheck, FindingsNameTheProgramLineWhenKnown) {
    auto f = CheckOnPanel({"G81U-100.0X596.0Y100.0Z-50.0F3000A1"});
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(TravelFindingText("SHELF", f[0]),
              "   WARNING: SHELF line 3 lies off the panel in X: 601.0 is 1.0 beyond its edge "
              "600.0 (G81U-100.0X596.0Y100.0Z-50.0F3000A1)");
    f[0].sourceLine = 12;
    EXPECT_EQ(TravelFindingText("SHELF", f[0]),
              "   WARNING: SHELF line 12 lies off the panel in X: 601.0 is 1.0 beyond its edge "
              "600.0 (compiled line 3: G81U-100.0X596.0Y100.0Z-50.0F3000A1)");
    EXPECT_EQ(TravelQuestion("SHELF", f),
              "SHELF, line 12 (X 601.0 off the panel by 1.0), lies off the panel. Run anyway?");
    // The list holds a travel finding first and a panel finding after it. The question names the
    // first and says "travel or the panel" once both kinds are in the list.
    auto both = Check({"G85U-73.0X310.0Y560.0Z-44.0Q6310.0F8000B4"});
    both.push_back(f[0]);
    EXPECT_EQ(TravelQuestion("SHELF", both),
              "SHELF, line 3 (X 6310.0 beyond 5900.0) and 1 more, leaves the machine's travel or "
              "the panel. Run anyway?");
}

} // namespace
} // namespace kvn
