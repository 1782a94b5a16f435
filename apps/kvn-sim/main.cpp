// kvn-sim: the virtual controller served over the controller's network protocol.
#include "controller/SimServer.h"
#include "sim/FaultPlan.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Printed by --help to standard output.
const char kUsage[] =
    "Usage: kvn-sim [--listen ADDR:PORT] [--speed F] [--log FILE] [--home-delay S]\n"
    "               [--fault LIST]\n"
    "\n"
    "Serves the virtual motion controller over the controller's network protocol, one\n"
    "client at a time (a new client replaces the old one).\n"
    "\n"
    "  --listen ADDR:PORT  address and port to listen on (default 127.0.0.1:1025; port 0\n"
    "                      picks a free one). Only loopback unless an address is given.\n"
    "  --speed F           run the controller's clock F times faster than real time\n"
    "                      (default 1)\n"
    "  --log FILE          append every command line and control character received to\n"
    "                      FILE, one per line; control characters as ^A .. ^Z\n"
    "  --home-delay S      seconds the homing program takes on the controller's clock\n"
    "                      (default 2)\n"
    "  --fault LIST        misbehave on purpose; LIST is a comma-separated list of\n"
    "                        drop=N     close the connection when command N+1 arrives\n"
    "                        delay=MS   answer every command MS milliseconds late\n"
    "                        garbage    answer every command with junk\n"
    "                        refuse     refuse every connection\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "When ready it prints one line: kvn-sim: listening on ADDR:PORT\n";

// Every error path exits with status 2 and a single line on standard error.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kvn-sim: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Created before the server, because the server's sockets run on this application's event
    // loop, which app.exec() starts.
    QCoreApplication app(argc, argv);
    kvn::SimServerOptions options;
    std::string logPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("kvn-sim " KVN_VERSION);
            return 0;
        }
        // Every option except --help and --version takes a value. The value is taken before the
        // option is recognised, so an unknown option at the very end is reported as missing a
        // value.
        const char* v = value();
        if (!v) return Fail("missing value after " + arg + " (see --help)");
        std::string text = v;
        if (arg == "--listen") {
            // Splits at the last colon so an IPv6 address keeps its own colons: "::1:1025" gives
            // "::1" and port 1025.
            auto colon = text.rfind(':');
            if (colon == std::string::npos) return Fail("--listen needs ADDR:PORT");
            QHostAddress address;
            if (!address.setAddress(QString::fromStdString(text.substr(0, colon))))
                return Fail("not an address: " + text.substr(0, colon));
            char* end = nullptr;
            long port = std::strtol(text.c_str() + colon + 1, &end, 10);
            if (*end || port < 0 || port > 65535) return Fail("not a port: " + text);
            options.address = address;
            options.port = static_cast<quint16>(port);
        } else if (arg == "--speed") {
            char* end = nullptr;
            options.speed = std::strtod(v, &end);
            if (*end || options.speed <= 0) return Fail("--speed needs a positive number");
        } else if (arg == "--home-delay") {
            char* end = nullptr;
            double s = std::strtod(v, &end);
            if (*end || s < 0) return Fail("--home-delay needs seconds");
            // Converts to the controller's milliseconds: --home-delay 2.5 gives 2500. Zero is
            // accepted.
            options.homeDelayMs = s * 1000;
        } else if (arg == "--fault") {
            auto parsed = kvn::sim::ParseFaultPlan(text);
            if (!parsed) return Fail("bad fault list: " + text + " (see --help)");
            options.faults = *parsed;
        } else if (arg == "--log") {
            logPath = text;
        } else {
            return Fail("unknown option " + arg + " (see --help)");
        }
    }

    // Shared so that the copy captured by the callback keeps the stream open as long as the server
    // holds it. The flush on every line keeps the file current while the simulator runs.
    std::shared_ptr<std::ofstream> log;
    if (!logPath.empty()) {
        log = std::make_shared<std::ofstream>(logPath, std::ios::app | std::ios::binary);
        if (!*log) return Fail("cannot open log " + logPath);
        options.log = [log](const std::string& line) { *log << line << '\n' << std::flush; };
    }

    kvn::SimServer server(options);
    QString error;
    if (!server.Listen(&error)) return Fail("cannot listen: " + error.toStdString());
    // Prints server.Port() rather than the requested port, so a run with port 0 reports the port
    // actually chosen.
    std::printf("kvn-sim: listening on %s:%u\n", options.address.toString().toStdString().c_str(),
                static_cast<unsigned>(server.Port()));
    // Standard output is block-buffered when it is a pipe. Flushing lets a parent process reading
    // this line see it before the event loop starts.
    std::fflush(stdout);
    return app.exec();
}
