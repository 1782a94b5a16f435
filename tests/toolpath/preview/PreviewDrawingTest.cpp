// The toolpath picture: the view transform (fit, zoom about the pointer, pointer to line) and
// the same drawing in SVG and PNG (a hole is where and as big as it should be).
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "draw/PictureFiles.h"
#include "draw/SceneRenderer.h"
#include "draw/ViewTransform.h"
#include "support/ScratchDir.h"
#include "toolpath/PreviewScene.h"
#include "toolpath/ScenePlacement.h"
#include "widgets/QtApp.h"

using namespace kvn;

namespace {

// A 600 x 400 panel on a 1000 x 800 table, one 10 mm hole at (100, 50) from line 3, one
// routed L from line 4 to line 5.
PreviewScene SmallScene() {
    PreviewScene s;
    s.program = "FIXTURE";
    s.table = {0, 0, 1000, 800};
    s.panel = {200, 100, 800, 500};
    s.tools[1] = {"Drill", 10};
    s.tools[28] = {"Router", 12};
    s.compiledLines = {
        "", "P1= 1 M1", "P31=40", "G81X100.0Y50.0", "G88X300Y300", "G01X500Y300", "G01X500Y450"};
    s.holes.push_back({{100, 50}, 10, 1, 3, 7});
    ScenePath route;
    route.kind = PathKind::Route;
    route.points = {{300, 300}, {500, 300}, {500, 450}};
    route.lines = {4, 5, 6};
    route.tool = 28;
    route.width = 12;
    s.paths.push_back(route);
    return s;
}

TEST(PreviewView, FitCentresTheWorldAndZoomKeepsThePointUnderThePointer) {
    ViewTransform v;
    v.Fit(QRectF(0, 0, 1000, 500), QSizeF(1020, 1020), 10); // width decides: 1 px per mm
    EXPECT_DOUBLE_EQ(v.Scale(), 1.0);
    EXPECT_EQ(v.ToDevice(QPointF(500, 250)), QPointF(510, 510)); // centre to centre
    EXPECT_EQ(v.ToDevice(QPointF(0, 0)), QPointF(10, 260));

    const QPointF pointer(100, 300);
    const QPointF under = v.ToWorld(pointer);
    v.ZoomAbout(pointer, 2.5);
    EXPECT_DOUBLE_EQ(v.Scale(), 2.5);
    EXPECT_NEAR(v.ToDevice(under).x(), pointer.x(), 1e-9);
    EXPECT_NEAR(v.ToDevice(under).y(), pointer.y(), 1e-9);

    v.Pan(QPointF(30, -20));
    EXPECT_NEAR(v.ToDevice(under).x(), 130, 1e-9);
    EXPECT_NEAR(v.ToDevice(under).y(), 280, 1e-9);

    // Zoom stops at 1/4 and 400 times the fitted scale, so the picture is never lost.
    for (int i = 0; i < 40; ++i)
        v.ZoomAbout(pointer, 0.5);
    EXPECT_DOUBLE_EQ(v.Scale(), 0.25);
    for (int i = 0; i < 40; ++i)
        v.ZoomAbout(pointer, 2);
    EXPECT_DOUBLE_EQ(v.Scale(), 400);

    // An empty world keeps the view instead of dividing by zero.
    v.Fit(QRectF(0, 0, 0, 0), QSizeF(500, 500));
    EXPECT_DOUBLE_EQ(v.Scale(), 400);
}

TEST(PreviewView, ThePointerNamesTheNearestItemAndItsLine) {
    const PreviewScene s = SmallScene();
    struct Case {
        ScenePoint at;
        int line; // 0: nothing
    } cases[] = {
        {{100, 50}, 3},   // the hole's middle
        {{104.5, 50}, 3}, // inside its rim
        {{400, 301}, 5},  // on the first routed piece
        {{501, 400}, 6},  // on the second
        {{300, 200}, 0},  // empty panel
    };
    for (const auto& c : cases) {
        const auto hit = HitTest(s, c.at, 2.0);
        if (c.line == 0) {
            EXPECT_FALSE(hit) << c.at.x << "," << c.at.y;
            continue;
        }
        ASSERT_TRUE(hit) << c.at.x << "," << c.at.y;
        EXPECT_EQ(hit->line, c.line) << c.at.x << "," << c.at.y;
    }
    const auto hole = HitTest(s, {100, 50}, 2.0);
    EXPECT_EQ(DescribeHit(s, *hole),
              "Line 3: G81X100.0Y50.0   (program line 7)   hole 10 mm, tool 1 Drill 10 mm");
}

TEST(PreviewPlacement, TheTableIsTheTravelOfXAndY) {
    LimitsRec lim;
    lim.NegLim[0] = -400, lim.NegLim[1] = -10, lim.PosLim[0] = 5900, lim.PosLim[1] = 3200;
    const SceneRect t = TableRect(lim);
    EXPECT_DOUBLE_EQ(t.left, -400);
    EXPECT_DOUBLE_EQ(t.top, -10);
    EXPECT_DOUBLE_EQ(t.right, 5900);
    EXPECT_DOUBLE_EQ(t.bottom, 3200);
}

class PreviewPicture : public ::testing::Test {
  protected:
    void SetUp() override { test::App(); }
    test::ScratchDir dir_{"preview"};
};

TEST_F(PreviewPicture, TheSvgHoldsTheHoleAsACircleOfItsDiameterWhereThePngShowsIt) {
    const PreviewScene s = SmallScene();
    const QSize size(1000, 800);
    const ViewTransform view = FittedView(s, size);
    const QPointF centre = view.ToDevice(QPointF(100, 50));
    const double radius = 5 * view.Scale();

    std::string message;
    const std::string svgPath = (dir_.Path() / "fixture.svg").string();
    ASSERT_TRUE(WritePicture(s, svgPath, message, size)) << message;
    std::stringstream svg;
    svg << std::ifstream(svgPath).rdbuf();
    // Every circle of the picture, in device coordinates (the SVG's view box is the size).
    const std::regex circle(R"re(<circle cx="([-\d.]+)" cy="([-\d.]+)" r="([-\d.]+)")re");
    const std::string text = svg.str();
    bool found = false;
    for (std::sregex_iterator it(text.begin(), text.end(), circle), end; it != end; ++it) {
        const double cx = std::stod((*it)[1]), cy = std::stod((*it)[2]), r = std::stod((*it)[3]);
        if (std::abs(cx - centre.x()) < 0.5 && std::abs(cy - centre.y()) < 0.5) {
            EXPECT_NEAR(r, radius, 0.05);
            found = true;
        }
    }
    EXPECT_TRUE(found) << "no circle at " << centre.x() << "," << centre.y() << " in\n"
                       << text.substr(0, 2000);

    const std::string pngPath = (dir_.Path() / "fixture.png").string();
    ASSERT_TRUE(WritePicture(s, pngPath, message, size)) << message;
    const QImage png(QString::fromStdString(pngPath));
    ASSERT_EQ(png.size(), size);
    const QImage direct = RenderImage(s, size);
    // The hole is filled in its tool's colour; just outside its rim lies the plain table.
    const QColor inHole = png.pixelColor(centre.toPoint());
    const QColor outside = png.pixelColor((centre + QPointF(radius + 3, 0)).toPoint());
    EXPECT_NE(inHole, outside);
    EXPECT_EQ(outside, QColor(232, 232, 232));
    EXPECT_LT(inHole.red(), inHole.blue()); // the first tool's colour is a blue
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32).pixel(centre.toPoint()),
              direct.convertToFormat(QImage::Format_ARGB32).pixel(centre.toPoint()));
}

TEST_F(PreviewPicture, TheDonePartAndTheHeadAreDrawnDifferently) {
    PreviewScene s = SmallScene();
    const QSize size(1000, 800);
    const QPoint hole = FittedView(s, size).ToDevice(QPointF(100, 50)).toPoint();
    const QColor before = RenderImage(s, size).pixelColor(hole);
    s.doneLine = 3;
    EXPECT_EQ(RenderImage(s, size).pixelColor(hole), DoneColour()); // done holes are filled
    s.head = ScenePoint{100, 50};
    const QImage withHead = RenderImage(s, size);
    const QPoint ring = hole + QPoint(7, 0);
    EXPECT_EQ(withHead.pixelColor(ring).red(), 220);
    EXPECT_NE(before, DoneColour());
}

TEST_F(PreviewPicture, AFileThatCannotBeWrittenIsReported) {
    std::string message;
    EXPECT_FALSE(
        WritePicture(SmallScene(), (dir_.Path() / "no" / "such" / "x.png").string(), message));
    EXPECT_NE(message.find("cannot write"), std::string::npos);
}

} // namespace
