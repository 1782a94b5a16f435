#include "Headless.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "SingleInstance.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/OperatorPrompts.h"
#include "manual/ManualControl.h"
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "share/JobRequests.h"
#include "share/PlantMonitoring.h"
#include "share/PromptTap.h"
#include "share/StationPlantState.h"
#include "station/Station.h"
#include "util/Strings.h"

namespace kvn {

namespace {

// One line per event on standard output, as a service manager's journal keeps it: no colour,
// no time (the journal stamps each line), line breaks inside a text folded to " / ".
void Line(const std::string& kind, const std::string& text) {
    std::string t;
    t.reserve(text.size());
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            t += " / ";
            continue;
        }
        t += static_cast<unsigned char>(c) < 32 ? '?' : c;
    }
    while (t.size() >= 3 && t.compare(t.size() - 3, 3, " / ") == 0)
        t.resize(t.size() - 3);
    std::printf("%s: %s\n", kind.c_str(), t.c_str());
    std::fflush(stdout);
}

// Answers every question as KVN.INI's "Headless" section says, refusing where it says nothing.
// A question nobody foresaw is refused (No, or Cancel) and logged, never left waiting.
class HeadlessPrompts final : public OperatorPrompts {
  public:
    void Message(const std::string& text, const std::string& title) override {
        Line("message", title.empty() ? text : title + ": " + text);
    }
    PromptAnswer YesNo(const std::string& text, const std::string& title) override {
        return Answer(text, title, PromptAnswer::No);
    }
    PromptAnswer YesNoCancel(const std::string& text, const std::string& title) override {
        return Answer(text, title, PromptAnswer::Cancel);
    }

  private:
    struct Rule {
        const char* textStart; // the question begins so (empty: any)
        const char* title;     // and has this title (empty: any)
        const char* key;       // [Headless] key: Yes or No
        bool yes;              // the answer when the key is missing
    };
    // The questions a run can meet.
    static constexpr Rule kRules[] = {
        {"No Connection. Work Off Line?", "", "WorkOffLine", false},
        {"Start with item", "", "StartWithItem", true},
        {"", "Travel check", "RunBeyondTravel", false},
        {"", "Notice", "RunAnyway", false},
        {"Compile List entry", "", "CompileEntry", false},
        {"A run is under way. Stop it", "", "StopOnClose", true},
    };

    PromptAnswer Answer(const std::string& text, const std::string& title, PromptAnswer refuse) {
        PromptAnswer answer = refuse;
        std::string source = "no setting: refused";
        for (const Rule& r : kRules) {
            if (!StartsWith(text, r.textStart) || (*r.title && title != r.title)) continue;
            const std::string v = Upper(Trim(ReadIni("Headless", r.key)));
            const bool yes = v.empty() ? r.yes : v == "YES" || v == "1";
            answer = yes ? PromptAnswer::Yes : PromptAnswer::No;
            source = std::string("[Headless] ") + r.key + (v.empty() ? " (default)" : "");
            break;
        }
        const char* said = answer == PromptAnswer::Yes  ? "Yes"
                           : answer == PromptAnswer::No ? "No"
                                                        : "Cancel";
        Line("question", text + " -> " + said + " (" + source + ")");
        return answer;
    }
};

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int RunHeadless(int argc, char** argv, const std::string& homeIn, const HeadlessOptions& options) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    const std::string home =
        (QDir(QString::fromLocal8Bit(homeIn.c_str())).absolutePath() + QLatin1Char('/'))
            .toLocal8Bit()
            .toStdString();
    SetAppDir(home);
    QDir::setCurrent(QString::fromLocal8Bit(home.c_str()));

    SingleInstance instance(QString::fromLocal8Bit(home.c_str()));
    if (!instance.claim()) {
        Line("error", "a station is already running on the home " + home);
        return 1;
    }
    RemoveStaleTemporaries(home);

    // SIGTERM from the service manager ends the station as closing its window would.
    if (::pipe(signalPipe) != 0) return 1;
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    QSocketNotifier quitNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });

    Line("start", "korvane " KVN_VERSION " headless on the home " + home);
    ControllerLink link;
    HeadlessPrompts answers;
    PromptTap prompts(answers);
    Station station(link, prompts);
    station.Log().SetMessageHook([](const std::string& text) {
        if (!Trim(text).empty()) Line("log", text);
    });
    PlantMonitoring monitoring(station);
    station.Manual().SetPublisher(monitoring.Share());
    JobRequests jobs(station, monitoring.Share(), prompts, ReadJobSettings(), true);
    if (jobs.Settings().enabled)
        Line("jobs", "requests taken from the broker user \"" + jobs.Settings().user + "\"");

    QObject::connect(&monitoring.State(), &StatePublisher::jobEventPublished, &app,
                     [](const QString& id, bool started, const JobRecord& job) {
                         Line("job",
                              std::string(started ? "started" : "ended") +
                                  " id=" + id.toStdString() + " row=" + std::to_string(job.row) +
                                  " program=" + job.program + " field=" + FieldCodeOf(job.field) +
                                  (started ? "" : std::string(" result=") + JobEndText(job.end)));
                     });
    // The state's words as plant monitoring publishes them, logged when one changes.
    std::string lastState;
    auto logState = [&station, &lastState] {
        const PlantState s = PlantStateOf(station);
        const std::string now = "link=" + s.link + " run=" + s.run + " homing=" + s.homing;
        if (now == lastState) return;
        lastState = now;
        Line("state", now);
    };
    QObject::connect(&station, &Station::changed, &app, logState);
    std::string lastBroker;
    QTimer brokerWatch;
    QObject::connect(&brokerWatch, &QTimer::timeout, &app, [&] {
        const std::string s = monitoring.Share().Status();
        if (s != lastBroker) Line("broker", lastBroker = s);
        logState();
    });
    brokerWatch.start(1000);

    station.Load();
    logState();
    // Without Run Each Once the list repeats until someone stops it, as at the machine: a
    // plant's order for one panel would be worked again and again with nobody watching.
    if (jobs.Settings().enabled && !station.Run().RunOnce())
        Line("warning", "plant jobs are enabled but [Preferences] RunEachOnce=0: the run list "
                        "repeats until stopped, and so does every job in it");
    // The Axis page's display tick, which publishes the positions, runs all the time here:
    // there is no page to show.
    const std::string positions = Upper(Trim(ReadIni("Headless", "Positions")));
    if (positions.empty() || positions == "1" || positions == "YES")
        station.Manual().SetDisplayTimerEnabled(true);
    if (options.run) {
        QTimer::singleShot(0, &station, [&station] {
            Line("run", "starting the run list");
            station.List().Cells().SetActive(1, ColProgram);
            station.List().Edited();
            station.Run().Start();
        });
    }

    const int rc = app.exec();
    Line("stop", "ending");
    if (station.RunUnderWay()) station.Run().Stop();
    station.Manual().SetDisplayTimerEnabled(false);
    station.Unload();
    return rc;
}

} // namespace kvn
