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

} // namespace
