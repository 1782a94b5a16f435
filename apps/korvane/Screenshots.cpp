/*
 * Walks the main window through its tabs, sub-pages and dialogs in a fixed order and writes one
 * PNG of each into a directory, printing each written path to standard output and each failed
 * write to standard error. Each shot sets a tab index or shows a panel or dialog, lets the event
 * loop settle, grabs the widget, then puts the state back so the next step starts from the first
 * page. Widgets that MainWindow offers no accessor for are found by their object name.
 */
#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QPixmap>
#include <QTabWidget>

#include <cstdio>

#include "browser/ProgramBrowser.h"
#include "station/Station.h"
#include "ui/browser/ProgramSelectionWindow.h"
#include "ui/controller/CommSetupDialog.h"
#include "ui/controller/MessagePanels.h"
#include "ui/manual/ManualPage.h"
#include "ui/runlist/CompileStatusFrame.h"
#include "ui/runlist/RunListFileDialog.h"
#include "ui/setup/PathBrowseDialog.h"
#include "ui/setup/SystemPage.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/MainWindow.h"

namespace kvn {

namespace {

// Several rounds of event processing let events posted while earlier ones are handled (a layout
// after a tab change, for instance) run as well before the grab.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Renders the widget as it stands into dir/name.png; a write that fails is reported and the series
// goes on.
void Save(QWidget* w, const QString& dir, const QString& name) {
    Settle();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Searches all descendants of root by object name and type; the result is null when none matches.
template <class T> T* Child(QWidget* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

void TakeScreenshots(MainWindow& w, const QString& dir) {
    QDir().mkpath(dir);
    QTabWidget* tabs = w.mainTab();
    tabs->setCurrentIndex(0);
    Save(&w, dir, QStringLiteral("01-automatic"));

    tabs->setCurrentIndex(1);
    w.manual()->manSub->setCurrentIndex(0);
    Save(&w, dir, QStringLiteral("02-manual-axis"));
    // Names for the inner axis tab pages 1 to 3: page i is saved under axisPages[i - 1], page 0
    // being the 02-manual-axis shot.
    const char* axisPages[] = {"02b-manual-axis-z", "02c-manual-dynamic-xy",
                               "02d-manual-open-loop"};
    for (int i = 1; i <= 3; ++i) {
        w.manual()->xyzTab->setCurrentIndex(i);
        Save(&w, dir, QString::fromLatin1(axisPages[i - 1]));
    }
    w.manual()->xyzTab->setCurrentIndex(0);
    w.manual()->manSub->setCurrentIndex(1);
    Save(&w, dir, QStringLiteral("03-manual-io"));
    w.manual()->manSub->setCurrentIndex(0);

    tabs->setCurrentIndex(2);
    auto* parms = Child<QTabWidget>(&w, "Parms");
    auto* drillPanel = Child<QGroupBox>(&w, "FrameHorDrill");
    auto* routePanel = Child<QGroupBox>(&w, "FrameHorRout");
    auto* mofs = Child<QTabWidget>(&w, "MOfs");
    auto* xIntFrame = Child<QGroupBox>(&w, "XintFrame");
    auto* yIntFrame = Child<QGroupBox>(&w, "YintFrame");
    // Names for Parms pages 0 to 3; 06 is not here because it is taken inside the step for page 1,
    // so the file names sort in page order.
    const char* params[] = {"04-param-tools", "05-param-field-offsets", "07-param-limits",
                            "08-param-servos"};
    for (int i = 0; i < 4; ++i) {
        parms->setCurrentIndex(i);
        // The drilling panel is shown only for the tools page shot, then swapped for the routing
        // panel for 04b, and both are hidden again.
        if (i == 0) drillPanel->show();
        Save(&w, dir, QString::fromLatin1(params[i]));
        if (i == 0) {
            drillPanel->hide();
            routePanel->show();
            Save(&w, dir, QStringLiteral("04b-param-tools-routing"));
            routePanel->hide();
        }
        if (i == 1) {
            mofs->setCurrentIndex(1);
            xIntFrame->show();
            yIntFrame->show();
            Save(&w, dir, QStringLiteral("06-param-axis-correctors"));
            xIntFrame->hide();
            yIntFrame->hide();
            mofs->setCurrentIndex(0);
        }
    }
    parms->setCurrentIndex(0);

    tabs->setCurrentIndex(3);
    const char* sys[] = {"09-system-terminal", "10-system-function-editor", "11-system-computer"};
    auto* system = Child<QTabWidget>(&w, "System");
    for (int i = 0; i < 3; ++i) {
        system->setCurrentIndex(i);
        Save(&w, dir, QString::fromLatin1(sys[i]));
    }
    system->setCurrentIndex(0);

    tabs->setCurrentIndex(0);
    // The offline notice is forced on for its shot and the operator's earlier setting restored
    // afterwards.
    const bool offline = w.machineMessages()->offline();
    w.machineMessages()->setOffline(true);
    Save(&w, dir, QStringLiteral("12-offline-notice"));
    w.machineMessages()->setOffline(offline);

    // Sample lines give the compilation status panel something to show; the log is then hidden and
    // the frame synced with it.
    CompileStatusLog& log = w.station().Log();
    log.Write("");
    log.Write("yellow");
    log.Write("Compiling PANEL1.NC for field S");
    log.Write("   WARNING: Tool #12 not in the tool table");
    log.Write("GrayIfNotRed");
    Save(&w, dir, QStringLiteral("13-compilation-status"));
    log.Hide();
    Child<CompileStatusFrame>(&w, "FrameCmp")->sync();

    auto* rl = Child<RunListFileDialog>(&w, "LSRList");
    // The same dialog is saved twice, opened for loading (false) and for saving (true).
    rl->open(false);
    Save(rl, dir, QStringLiteral("14-dialog-runlist-load"));
    rl->open(true);
    Save(rl, dir, QStringLiteral("15-dialog-runlist-save"));
    rl->hide();

    auto* pb = Child<PathBrowseDialog>(&w, "PathBrowse");
    pb->setDirectory(QDir::currentPath());
    pb->show();
    Save(pb, dir, QStringLiteral("16-dialog-file-path"));
    pb->hide();

    auto* comm = Child<CommSetupDialog>(&w, "CommSetup");
    comm->load();
    comm->show();
    Save(comm, dir, QStringLiteral("17-dialog-communications"));
    comm->hide();

    // The program selection window on the demo's program directory, one program chosen and
    // copied to the clipboard.
    auto* ps = Child<ProgramSelectionWindow>(&w, "PrgBrowse");
    ps->open();
    ProgramBrowser& b = ps->browser();
    // The first path cell is filled with the station's program path only when empty, so a path the
    // browser already holds is kept.
    if (b.PrgPaths().Text(1, 1).empty()) {
        b.PrgPaths().SetActive(1, 1);
        b.SetPathCell(w.station().ProgPath());
        b.ClickPath(1);
    }
    // With no programs found nothing is selected or copied and the window is saved with an empty
    // list.
    if (!b.Progs().empty()) {
        b.SetSelection({b.Progs().front()});
        b.SelectProgram(b.Progs().front());
        b.Copy();
    }
    ps->sync();
    Save(ps, dir, QStringLiteral("19-dialog-program-selection"));
    ps->hide();

    // The about box is taken last although its file is numbered 18, so capture order and name
    // order differ here.
    AboutBox about(&w);
    about.show();
    Save(&about, dir, QStringLiteral("18-dialog-about"));
    about.hide();
}

} // namespace kvn
