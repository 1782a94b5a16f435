// From the toolpath model to the picture: tools drawn at their axes, arcs on their circle,
// edge strokes on the panel's edge, the programmed contour under the tool path.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "support/ScratchDir.h"
#include "toolpath/SceneBuilder.h"
#include "toolpath/Toolpath.h"

using namespace kvn;

namespace {

// The machine every scene here is built against: tools 1 to 3 in a five-slot table, whose second
// and third numbers the assertions read as the tool's X and Y offset from the head and whose last
// as its diameter (drill 1 at head X 100 lands at 200 with diameter 8), and an X limit of -400
// that becomes the table's left edge.
MachineSetup Machine() {
    MachineSetup m;
    m.tools = ToolTable(5);
    m.tools[1] = {kBlindDrill, 100, 0, 0, 8};
    m.tools[2] = {kVerticalRouter, 10, 20, 0, 12};
    m.tools[3] = {kHorizontalDrillX, 0, 5, 0, 8};
    m.limits.NegLim[0] = -400, m.limits.NegLim[1] = -10;
    m.limits.PosLim[0] = 5900, m.limits.PosLim[1] = 3200;
    return m;
}

// Index 0 is empty so that each string's index is its line number, the number the scene's holes,
// paths and edges report; the trailing comments give those numbers.
const std::vector<std::string> kLines = {
    "",
    "P1= 1 M1",
    "P31=40",
    "G81U-113.0X100.0Y200.0Z-75.0A1",        // 3: tool 1
    "G88U-133.0X0.0Y0.0Z-102.0R6F6000S18A2", // 4: router start
    "G01X100.0Y0.0Z-102.0",                  // 5
    "G02R 50X150.0Y50.0Z-102.0",             // 6
    "G06U-103.0X-10.0Y300.0Z-69.0H12.0A4",   // 7: into the X = 0 edge
    "-END-",
};

Toolpath PathOnPanel(const MachineSetup& m, const std::vector<std::string>& lines) {
    // The panel is set by hand to 600 by 400 at the origin, so edge strokes and the panel
    // rectangle have a panel without reading a program file as PlacePanel does in the last test.
    Toolpath path = ReadToolpath(lines, m, 3);
    path.hasPanel = true;
    path.panelX0 = 0, path.panelY0 = 0, path.panelX1 = 600, path.panelY1 = 400;
    return path;
}

TEST(PreviewSceneBuilder, HolesRoutesAndEdgeStrokesLieWhereTheToolsCut) {
    const MachineSetup m = Machine();
    const Toolpath path = PathOnPanel(m, kLines);
    const PreviewScene s = BuildScene(m, "/x/FIXTURE", path);
    EXPECT_EQ(s.program, "FIXTURE");
    EXPECT_EQ(s.fieldCode, "S");
    EXPECT_DOUBLE_EQ(s.table.left, -400);
    EXPECT_DOUBLE_EQ(s.panel.right, 600);

    ASSERT_EQ(s.holes.size(), 1u);
    EXPECT_DOUBLE_EQ(s.holes[0].centre.x, 200); // head at 100 plus the drill's offset
    EXPECT_DOUBLE_EQ(s.holes[0].centre.y, 200);
    EXPECT_DOUBLE_EQ(s.holes[0].diameter, 8);
    EXPECT_EQ(s.holes[0].line, 3);

    const ScenePath* route = nullptr;
    for (const auto& p : s.paths)
        if (p.kind == PathKind::Route) route = &p;
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->tool, 2);
    EXPECT_DOUBLE_EQ(route->width, 12);
    EXPECT_DOUBLE_EQ(route->points.front().x, 10); // the router's axis, not the head's
    EXPECT_DOUBLE_EQ(route->points.front().y, 20);
    EXPECT_DOUBLE_EQ(route->points[1].x, 110);
    EXPECT_EQ(route->lines[1], 5);
    // The arc's last point is its programmed X150 Y50 shifted by the router's 10, 20.
    EXPECT_DOUBLE_EQ(route->points.back().x, 160);
    EXPECT_DOUBLE_EQ(route->points.back().y, 70);
    EXPECT_EQ(route->lines.back(), 6);
    // Points and lines run in parallel, one source line per point.
    EXPECT_EQ(route->lines.size(), route->points.size());
    ASSERT_GT(route->points.size(), 6u) << "the arc is divided";
    const ToolpathMove* arc = nullptr;
    for (const auto& mv : path.moves)
        if (mv.kind == MoveKind::Arc) arc = &mv;
    ASSERT_NE(arc, nullptr);
    for (size_t i = 2; i < route->points.size(); ++i)
        EXPECT_NEAR(
            std::hypot(route->points[i].x - (arc->cx + 10), route->points[i].y - (arc->cy + 20)),
            50, 1e-6);

    ASSERT_EQ(s.edges.size(), 1u);
    EXPECT_DOUBLE_EQ(s.edges[0].at.x, 0); // on the panel's X = 0 edge
    EXPECT_DOUBLE_EQ(s.edges[0].at.y, 305);
    EXPECT_DOUBLE_EQ(s.edges[0].into.x, 1);
    EXPECT_DOUBLE_EQ(s.edges[0].depth, 12);
    EXPECT_EQ(s.edges[0].line, 7);

    // Three tools are set in the machine and three enter the scene's tool map; tool 2's kind shows
    // as Router.
    EXPECT_EQ(s.tools.size(), 3u);
    EXPECT_EQ(s.tools.at(2).kind, "Router");
}

TEST(PreviewSceneBuilder, TheProgrammedContourLiesUnderButThePointerNamesTheToolPath) {
    const MachineSetup m = Machine();
    const Toolpath path = PathOnPanel(m, kLines);
    // The same contour 6 mm further in, as compensation would have it.
    std::vector<std::string> programmed = kLines;
    programmed[5] = "G01X100.0Y6.0Z-102.0";
    programmed[4] = "G88U-133.0X0.0Y6.0Z-102.0R6F6000S18A2";
    const Toolpath plain = PathOnPanel(m, programmed);
    // The fourth argument supplies the programmed contour, which enters the scene as exactly one
    // extra route flagged programmed.
    const PreviewScene s = BuildScene(m, "FIXTURE", path, &plain);
    int programmedPaths = 0;
    for (const auto& p : s.paths)
        if (p.programmed) {
            ++programmedPaths;
            EXPECT_EQ(p.kind, PathKind::Route);
        }
    EXPECT_EQ(programmedPaths, 1);
    const auto onProgrammed = HitTest(s, {60, 26}, 1.0);
    EXPECT_FALSE(onProgrammed);
    const auto onToolPath = HitTest(s, {60, 20}, 1.0);
    ASSERT_TRUE(onToolPath);
    EXPECT_EQ(onToolPath->line, 5);
}

// A large program's picture is read straight from the compiled file's text, keeping no moves:
// it is the picture of the toolpath model, the legend's estimate and findings included.
TEST(PreviewSceneBuilder, TheSceneReadFromTheTextIsTheModelsScene) {
    test::ScratchDir dir("kvn_scene_text");
    const std::string program = dir.Dir() + "FIXTURE";
    std::ofstream(program) << "G71 X600 Y400 Z18\n(FIXTURE)\n";
    MachineSetup m = Machine();
    // Compensation is off here, and the panel comes from the program file's G71 header through
    // PlacePanel.
    m.compensation = false;
    std::vector<std::string> lines = kLines;
    lines.insert(lines.begin() + 7, "G01X700.0Y0.0Z-102.0"); // the router off the panel
    Toolpath path = ReadToolpath(lines, m, 3);
    PlacePanel(m, program, path);
    ASSERT_TRUE(path.hasPanel);
    const PreviewScene expected = BuildScene(m, program, path);
    // BuildProgramScene reads the same lines straight from the compiled block; each part of its
    // scene is compared with BuildScene's from the model.
    const PreviewScene s = BuildProgramScene(m, program, 3, CompiledLineBlock(lines));

    EXPECT_DOUBLE_EQ(s.panel.right, expected.panel.right);
    EXPECT_EQ(s.notes, expected.notes);
    // The inserted X700 plus the router's 10 offset leaves the 600 wide panel, giving one
    // off-panel finding next to the estimate.
    ASSERT_EQ(s.notes.size(), 2u) << "the estimate and the finding off the panel";
    ASSERT_EQ(s.offPanel.size(), 1u);
    ASSERT_EQ(s.holes.size(), expected.holes.size());
    EXPECT_DOUBLE_EQ(s.holes[0].centre.x, expected.holes[0].centre.x);
    ASSERT_EQ(s.paths.size(), expected.paths.size());
    for (size_t i = 0; i < s.paths.size(); ++i) {
        ASSERT_EQ(s.paths[i].points.size(), expected.paths[i].points.size()) << i;
        for (size_t k = 0; k < s.paths[i].points.size(); ++k) {
            EXPECT_DOUBLE_EQ(s.paths[i].points[k].x, expected.paths[i].points[k].x);
            EXPECT_DOUBLE_EQ(s.paths[i].points[k].y, expected.paths[i].points[k].y);
        }
        EXPECT_EQ(s.paths[i].lines, expected.paths[i].lines) << i;
    }
    EXPECT_EQ(s.edges.size(), expected.edges.size());
    // The insertion at index 7 leaves index 5 as the original G01 line, so compiledLines keeps the
    // text by line number.
    EXPECT_EQ(s.compiledLines[5], "G01X100.0Y0.0Z-102.0");
}

} // namespace
