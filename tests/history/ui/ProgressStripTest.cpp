// The progress strip of the Automatic tab: what it shows while an entry runs and when none does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "station/RunProgress.h"
#include "ui/runlist/ProgressStrip.h"

namespace kvn::test {
namespace {

// A missing label yields a text that no check expects, so the test fails instead of crashing.
QString Text(const ProgressStrip& s, const char* name) {
    const auto* l = s.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

TEST(ProgressStrip, ShowsTheRunningEntryAndKeepsItsHeightWhenIdle) {
    static int argc = 1;
    static char name[] = "kvn_history_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);

    ProgressStrip strip;
    strip.show();
    // Taken after show, once the idle layout is in place.
    const int idleHeight = strip.height();
    EXPECT_EQ(Text(strip, "ProgressProgram"), QStringLiteral("No run"));

    ProgressFigures f;
    f.active = true;
    f.program = "DOOR";
    f.field = 10;
    f.line = 37;
    f.lines = 120;
    f.percent = 41.6;
    f.elapsedSec = 65;
    f.remainingSec = 3725;
    strip.Show(f);
    EXPECT_EQ(Text(strip, "ProgressProgram"), QStringLiteral("DOOR field FA"));
    EXPECT_EQ(Text(strip, "ProgressLine"), QStringLiteral("Line 37 of 120"));
    // The bar counts tenths of a percent, so 41.6 gives 416.
    EXPECT_EQ(strip.findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value(), 416);
    // 65 s shows as 1:05; 3725 s, which is over an hour, shows as 1:02:05.
    EXPECT_EQ(Text(strip, "ProgressElapsed"), QStringLiteral("Elapsed 1:05"));
    EXPECT_EQ(Text(strip, "ProgressRemaining"), QStringLiteral("Remaining 1:02:05"));

    // Without an estimate, the remaining time shows a dash.
    f.remainingSec.reset();
    strip.Show(f);
    EXPECT_EQ(Text(strip, "ProgressRemaining"), QStringLiteral("Remaining -"));

    // Default figures mean no run: the line text clears but the strip keeps its height.
    strip.Show(ProgressFigures{});
    EXPECT_EQ(Text(strip, "ProgressLine"), QString());
    EXPECT_EQ(strip.height(), idleHeight);
}

} // namespace
} // namespace kvn::test
