// The preview window as the operator uses it: the wheel zooms about the pointer, a drag pans,
// Fit brings the whole table back, and the status line names the line under the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "ui/preview/PreviewCanvas.h"
#include "ui/preview/PreviewWindow.h"
#include "widgets/QtApp.h"

using namespace kvn;

namespace {

PreviewScene Scene() {
    PreviewScene s;
    s.program = "FIXTURE";
    s.table = {0, 0, 1000, 800};
    s.panel = {200, 100, 800, 500};
    s.tools[1] = {"Drill", 10};
    s.compiledLines = {"", "P1= 1 M1", "G81X300.0Y200.0"};
    s.holes.push_back({{300, 200}, 10, 1, 2, 4});
    return s;
}

void Wheel(QWidget* w, QPointF at, int delta) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

TEST(PreviewWindow, ZoomPanFitAndThePointerLine) {
    test::App();
    PreviewWindow window;
    window.SetScene(Scene());
    window.show();
    QApplication::processEvents();
    auto* canvas = window.findChild<PreviewCanvas*>("previewCanvas");
    auto* status = window.findChild<QLabel*>("previewStatus");
    auto* fit = window.findChild<QPushButton*>("previewFit");
    ASSERT_TRUE(canvas && status && fit);
    EXPECT_EQ(window.windowTitle(), "Preview: FIXTURE");

    const double fitted = canvas->View().Scale();
    const QPointF hole = canvas->View().ToDevice(QPointF(300, 200));
    Wheel(canvas, hole, 240); // two notches in
    EXPECT_NEAR(canvas->View().Scale(), fitted * 1.5625, 1e-9);
    EXPECT_NEAR(canvas->View().ToDevice(QPointF(300, 200)).x(), hole.x(), 1e-6);

    QTest::mouseMove(canvas, hole.toPoint());
    EXPECT_TRUE(status->text().startsWith("Line 2: G81X300.0Y200.0"))
        << status->text().toStdString();

    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, hole.toPoint());
    QTest::mouseMove(canvas, hole.toPoint() + QPoint(40, 25));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, hole.toPoint() + QPoint(40, 25));
    EXPECT_NEAR(canvas->View().ToDevice(QPointF(300, 200)).x(), hole.x() + 40, 1e-6);
    EXPECT_NEAR(canvas->View().ToDevice(QPointF(300, 200)).y(), hole.y() + 25, 1e-6);

    fit->click();
    EXPECT_DOUBLE_EQ(canvas->View().Scale(), fitted);
    EXPECT_EQ(canvas->View().ToDevice(QPointF(300, 200)), hole);

    // The running entry: the state arrives without losing the operator's view.
    Wheel(canvas, hole, 120);
    const double zoomed = canvas->View().Scale();
    window.SetRunState(2, ScenePoint{300, 200});
    EXPECT_EQ(canvas->Scene().doneLine, 2);
    EXPECT_DOUBLE_EQ(canvas->View().Scale(), zoomed);
}

// A program too large to draw on every repaint: a routed zigzag of many short pieces.
PreviewScene LargeScene() {
    PreviewScene s = Scene();
    ScenePath route;
    route.tool = 1;
    route.width = 4;
    const int pieces = static_cast<int>(PreviewCanvas::kWorkerItems) + 1000;
    for (int i = 0; i <= pieces; ++i) {
        route.points.push_back({250.0 + (i % 2) * 500, 120 + 360.0 * i / pieces});
        route.lines.push_back(i + 3);
    }
    s.paths.push_back(std::move(route));
    return s;
}

// Red pixels of the head's marker (a ring of 7 pixels) around a device point.
int MarkerPixels(const QImage& image, QPointF at) {
    int red = 0;
    for (int dx = -8; dx <= 8; ++dx)
        for (int dy = -8; dy <= 8; ++dy) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (!image.rect().contains(p)) continue;
            const QColor c = image.pixelColor(p);
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    return red;
}

TEST(PreviewWindow, ALargePictureIsDrawnAsideAndTheHeadFollowsThePositions) {
    test::App();
    PreviewWindow window;
    window.SetScene(LargeScene());
    window.show();
    auto* canvas = window.Canvas();
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->PictureCurrent(); }, 20000));

    // A wheel step repaints at once with the last picture scaled; the exact one follows.
    const QPointF middle(canvas->width() / 2.0, canvas->height() / 2.0);
    Wheel(canvas, middle, 120);
    EXPECT_FALSE(canvas->PictureCurrent());
    const int before = canvas->Repaints();
    canvas->repaint();
    EXPECT_EQ(canvas->Repaints(), before + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->PictureCurrent(); }, 20000));

    // The marker follows the reported positions, wherever the head goes.
    for (const ScenePoint at : {ScenePoint{300, 200}, ScenePoint{700, 420}, ScenePoint{450, 150}}) {
        window.SetRunState(0, at);
        const QImage shot = canvas->grab().toImage();
        EXPECT_GT(MarkerPixels(shot, canvas->View().ToDevice(QPointF(at.x, at.y))), 10)
            << at.x << " " << at.y;
    }
    const QImage last = canvas->grab().toImage();
    EXPECT_EQ(MarkerPixels(last, canvas->View().ToDevice(QPointF(700, 420))), 0)
        << "the marker left its last place";
}

TEST(PreviewWindow, RunStatesFasterThanTheRepaintRateAreShownOnce) {
    test::App();
    PreviewWindow window;
    window.SetScene(Scene());
    window.show();
    QApplication::processEvents();
    auto* canvas = window.Canvas();
    const int before = canvas->Repaints();
    for (int i = 1; i <= 30; ++i)
        window.SetRunState(2, ScenePoint{300.0 + i, 200});
    QApplication::processEvents();
    EXPECT_LE(canvas->Repaints() - before, 1);
    QTest::qWait(4 * PreviewCanvas::kRunRepaintMs);
    EXPECT_LE(canvas->Repaints() - before, 2) << "the last state once more at most";
    EXPECT_GE(canvas->Repaints() - before, 1);
    EXPECT_DOUBLE_EQ(canvas->Scene().head->x, 330);
}

} // namespace
