// korvane: the operator station.
//
//   korvane [--home DIR] [--no-about]
//   korvane --headless [--run] [--home DIR]
//
// --home DIR   the home directory (KVN.INI, grid files); see kUsage for the default
// --no-about   skips the about box at start-up (scripted runs)
// --headless   the station without a window (Headless.cpp); --run starts its run list
//
// Developer options: --screenshots DIR writes a PNG of every tab and dialog and ends;
// --ready-stamp prints "ready <ms since the epoch>" once the window takes events;
// --quit-after MS ends the program after MS milliseconds.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

#include "Headless.h"
#include "Screenshots.h"
#include "SingleInstance.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "manual/ManualControl.h"
#include "platform/AtomicFile.h"
#include "share/JobRequests.h"
#include "share/PlantMonitoring.h"
#include "share/PromptTap.h"
#include "station/Station.h"
#include "ui/setup/SystemPage.h"
#include "ui/share/PlantMonitoringDialog.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/MainWindow.h"
#include "ui/station/MessageBoxPrompts.h"

namespace {

const char kUsage[] =
    "Usage: korvane [--home DIR] [--no-about]\n"
    "       korvane --headless [--run] [--home DIR]\n"
    "\n"
    "The operator station of the panel boring and routing machine.\n"
    "\n"
    "  --home DIR   home directory (KVN.INI, the grid files, programs and run lists);\n"
    "               default $KVN_HOME, else the directory of the executable when it\n"
    "               holds a KVN.INI, else $XDG_DATA_HOME/korvane (~/.local/share/korvane),\n"
    "               which the first start makes as a copy of the demo home\n"
    "  --no-about   no about box at start-up\n"
    "  --headless   no window: the station, plant monitoring and plant jobs run on the\n"
    "               home, logging one line per event to standard output; questions are\n"
    "               answered from the [Headless] section of KVN.INI (see docs/headless.md);\n"
    "               ends on SIGTERM or SIGINT\n"
    "  --run        with --headless: start the home's run list once the station is up\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Only one station runs on a home: a second start raises the first one's window.\n";

struct Options {
    bool noAbout = false;
    bool readyStamp = false;
    QString screenshots;
    int quitAfterMs = -1;
    bool headless = false;
    kvn::HeadlessOptions headlessOptions;
};

// Takes our own options out of argv, so that Qt sees only its own.
Options TakeOptions(int& argc, char** argv) {
    Options o;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--no-about") == 0) {
            o.noAbout = true;
        } else if (std::strcmp(a, "--headless") == 0) {
            o.headless = true;
        } else if (std::strcmp(a, "--run") == 0) {
            o.headlessOptions.run = true;
        } else if (std::strcmp(a, "--ready-stamp") == 0) {
            o.readyStamp = true;
        } else if (std::strcmp(a, "--screenshots") == 0 && i + 1 < argc) {
            o.screenshots = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(a, "--quit-after") == 0 && i + 1 < argc) {
            o.quitAfterMs = std::atoi(argv[++i]);
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
    return o;
}

} // namespace

int main(int argc, char** argv) {
    // Before the home is resolved: neither answer makes a home.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("korvane " KVN_VERSION);
            return 0;
        }
    }
    std::string home = kvn::ResolveAppDir(argc, argv);
    Options opt = TakeOptions(argc, argv);
    if (opt.headless) return kvn::RunHeadless(argc, argv, home, opt.headlessOptions);
    if (!opt.screenshots.isEmpty()) opt.screenshots = QDir(opt.screenshots).absolutePath();
    QApplication app(argc, argv);
    // The home becomes the current directory below: keep it absolute.
    home = (QDir(QString::fromLocal8Bit(home.c_str())).absolutePath() + QLatin1Char('/'))
               .toLocal8Bit()
               .toStdString();
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    QApplication::setApplicationVersion(QStringLiteral(KVN_VERSION));

    kvn::SetAppDir(home);
    QDir::setCurrent(QString::fromLocal8Bit(home.c_str()));

    kvn::SingleInstance instance(QString::fromLocal8Bit(home.c_str()));
    if (opt.screenshots.isEmpty() && !instance.claim()) {
        if (instance.raised())
            std::fprintf(stderr,
                         "korvane: a station is already running on the home %s; its window "
                         "was raised\n",
                         home.c_str());
        else
            std::fprintf(stderr,
                         "korvane: a station is already running on the home %s (lock %s); its "
                         "window did not answer\n",
                         home.c_str(), instance.lockPath().toLocal8Bit().constData());
        return 0;
    }

    // Temporaries a killed earlier run left beside the home's files; other folders are swept
    // when the station first writes into them.
    kvn::RemoveStaleTemporaries(home);

    if (!opt.noAbout && opt.screenshots.isEmpty()) {
        kvn::AboutBox about;
        about.exec();
    }

    kvn::ControllerLink link;
    // A command that may wait out the configured time-out shows the busy cursor meanwhile.
    link.SetWaitHook([](bool waiting) {
        if (waiting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    kvn::MessageBoxPrompts boxes;
    // A plant job's refusal is answered to the plant, not shown in a box.
    kvn::PromptTap prompts(boxes);
    kvn::Station station(link, prompts);
    // The position-sharing server ("Pos Server") and plant monitoring, created before the
    // start-up so that the broker hears the station come on line.
    kvn::PlantMonitoring monitoring(station);
    // The Axis page's display tick publishes items 401 to 403 through it.
    station.Manual().SetPublisher(monitoring.Share());
    // Run-list entries from the plant, when KVN.INI enables them; the operator confirms a start.
    kvn::JobRequests jobs(station, monitoring.Share(), prompts, kvn::ReadJobSettings(), false);
    station.Load();

    kvn::MainWindow window(station);
    boxes.SetParent(&window);
    window.setVirtualController(link.IsVirtual());
    QObject::connect(window.system(), &kvn::SystemPage::plantMonitoringRequested, &window,
                     [&window, &monitoring] {
                         kvn::PlantMonitoringDialog dialog(monitoring.Share(), &window);
                         dialog.exec();
                     });
    window.placeOnScreen();
    window.show();
    instance.onRaiseRequest([&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });

    if (opt.readyStamp) {
        QTimer::singleShot(0, &window, [] {
            std::printf("ready %lld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
        });
    }
    if (opt.quitAfterMs >= 0) QTimer::singleShot(opt.quitAfterMs, &window, &QWidget::close);
    if (!opt.screenshots.isEmpty()) {
        QTimer::singleShot(300, &window, [&window, dir = opt.screenshots] {
            kvn::TakeScreenshots(window, dir);
            window.close();
        });
    }
    return app.exec();
}
