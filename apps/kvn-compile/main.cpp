// kvn-compile: compiles part programs for a work field with the machine data of a home
// directory, the same way the station does.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "compiler/CompiledFile.h"
#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "config/Settings.h"
#include "log/CompileStatusLog.h"
#include "machine/Fields.h"
#include "platform/AtomicFile.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"
#include "toolpath/TravelCheck.h"
#include "util/Paths.h"
#ifdef KVN_PREVIEW
#include "Preview.h"
#endif

namespace {

const char* kUsage =
    R"(Usage: kvn-compile [--home DIR] --field F [--if-needed] [--stdout] [--stats]
                   [--check] [--sequencing exact|shortest]
                   [--preview FILE.svg|FILE.png] PROGRAM...

Compiles part programs for one work field into their compiled files ("CMP" folder beside
each program, named after the program with ".CP" and the field number).

  --home DIR    home directory with KVN.INI and the grid files "ToolOffsets",
                "MachineOffsets" and "MachineLimits" (default: $KVN_HOME, else the
                directory of this executable when it holds a KVN.INI, else
                $XDG_DATA_HOME/korvane, made on the first start as a copy of the
                demo home)
  --field F     work field: a number 1 to 12 or a code N, M, S, A, T, R (back) or
                FN, FM, FS, FA, FT, FR (front)
  --if-needed   compile only programs whose compiled file is not current (older than
                the program or than the last change of the machine data)
  --stdout      write the compiled lines (CR LF line ends) to standard output instead
                of the compiled files
  --stats       after each program, print the number of optimised holes (the hole
                statements with a diameter word) with the gang strokes and head strokes
                made of them, the number of drilled holes (every hole the compiled
                program drills, on the top face and on the edges), the head travel, and
                the travel of the head's reference point in the exact and in the
                shortest stroke order, in millimetres (to standard output, or to
                standard error with --stdout), and the estimated cycle time in seconds
  --check       check every head position of the compiled programs against the
                machine's travel limits, and every drilled hole, saw cut and routed
                move against the panel on its field (its header's size); print each
                finding (program, compiled line, axis, how far beyond) to standard
                output (standard error with --stdout) and exit with 1 when there is
                one
  --sequencing exact|shortest
                the order of the drilling head's strokes for this run, in place of
                "Sequencing" of section "Optimizer" in KVN.INI; --if-needed does not
                see a compiled file made in the other order as out of date
  --preview FILE.svg|FILE.png
                after compiling, draw the program's toolpath on its field (the table,
                the panel, holes, routed paths with their direction, saw cuts, edge
                strokes, coloured by tool, with a legend) into an SVG or PNG file,
                by the extension; one program only; needs no display
  --help        show this text
  --version     show the version

Several programs are compiled in turn in one process, so program variables carry over
from one to the next as in the station. Every line of the compilation status log goes to
standard error.

Exit status: 0 when every program compiled without a warning or an error; 1 when a
warning ("WAR" in a log line: a number beyond 1000000 mm, a word not wholly a number,
words dropped after a value, among them), an error ("ERROR" in a log line: a value that
overflows, is not finite or nests too deep; its statement is not compiled), the arc
radius error ("Error: Distance between starting point ...") or "Linebore Pitch was Zero"
was logged, or when --check found a position beyond the travel or off the panel; 2 for a usage error, or when a program file does not exist or cannot be read
(the other programs are still compiled), or when the --preview picture cannot be
written.

Temporary files that an interrupted earlier run left in the home directory and in the
"CMP" folders of the programs are removed at the start.
)";

int Usage(const std::string& message) {
    std::cerr << "kvn-compile: " << message << "\n\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << kUsage;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "kvn-compile " KVN_VERSION "\n";
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 >= argc)
            return Usage("--home needs a directory");
    kvn::SetAppDir(kvn::ResolveAppDir(argc, argv));

    std::optional<int> field;
    bool ifNeeded = false, toStdout = false, stats = false, check = false;
    std::optional<kvn::Sequencing> sequencing;
    std::vector<std::string> programs;
    std::string preview;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--field") {
            if (i + 1 >= argc) return Usage("--field needs a field number or code");
            field = kvn::ParseField(argv[++i]);
            if (!field) return Usage(std::string("not a field: ") + argv[i]);
        } else if (arg.rfind("--field=", 0) == 0) {
            field = kvn::ParseField(arg.substr(8));
            if (!field) return Usage("not a field: " + arg.substr(8));
        } else if (arg == "--if-needed") {
            ifNeeded = true;
        } else if (arg == "--stdout") {
            toStdout = true;
        } else if (arg == "--stats") {
            stats = true;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--sequencing" || arg.rfind("--sequencing=", 0) == 0) {
            if (arg == "--sequencing" && i + 1 >= argc)
                return Usage("--sequencing needs exact or shortest");
            const std::string value = arg == "--sequencing" ? argv[++i] : arg.substr(13);
            sequencing = kvn::ParseSequencing(value);
            if (!sequencing) return Usage("not a sequencing: " + value);
        } else if (arg == "--preview" || arg.rfind("--preview=", 0) == 0) {
            if (arg == "--preview" && i + 1 >= argc)
                return Usage("--preview needs a file name ending in .svg or .png");
            preview = arg == "--preview" ? argv[++i] : arg.substr(10);
        } else if (arg.size() > 1 && arg.rfind("--", 0) == 0) {
            return Usage("unknown option " + arg);
        } else {
            programs.push_back(arg);
        }
    }
    if (!field) return Usage("--field is required");
    if (programs.empty()) return Usage("no program given");
    if (!preview.empty()) {
#ifdef KVN_PREVIEW
        if (programs.size() != 1) return Usage("--preview draws one program");
#else
        return Usage("--preview needs the build with Qt");
#endif
    }
    if (!kvn::DirectoryExists(kvn::AppDir()))
        return Usage("home directory not found: " + kvn::AppDir());

    kvn::CompileStatusLog log;
    bool warned = false;
    log.SetMessageHook([&warned](const std::string& line) {
        if (line.find("WAR") != std::string::npos || line.find("ERROR") != std::string::npos ||
            line.find("Linebore Pitch was Zero") != std::string::npos)
            warned = true;
        std::cerr << line << '\n';
    });
    kvn::RemoveStaleTemporaries(kvn::AppDir());
    for (const auto& program : programs) {
        const std::string cmp = kvn::CompiledFileName(kvn::HostPath(program), *field);
        kvn::RemoveStaleTemporaries(kvn::PathOf(cmp));
    }
    kvn::CompilerSession session(log);
    session.LoadMachine();
    if (sequencing) session.Machine().sequencing = *sequencing;
    session.SetCompareOrders(stats);
    session.SetRadiusMessage([&warned](const std::string& message) {
        warned = true;
        std::cerr << message << '\n';
    });

    std::optional<std::vector<std::string>> compiledNow;
    session.SetCompiledHook(
        [&compiledNow](const std::string&, int, const std::vector<std::string>& lines) {
            compiledNow = lines;
        });
    // The toolpath of what was compiled just now, or of the current compiled file.
    auto toolpathOf = [&](const std::string& path) -> std::optional<kvn::Toolpath> {
        if (compiledNow) {
            auto toolpath = kvn::ReadCompilerOutput(*compiledNow, session.Machine(), *field);
            kvn::AttachSourceLines(toolpath, session.LastSourceLines());
            return toolpath;
        }
        return kvn::LoadToolpath(path, *field, session.Machine());
    };

    bool failed = false, outOfTravel = false;
    std::ostream& statsOut = toStdout ? std::cerr : std::cout;
    for (const auto& program : programs) {
        const std::string path = kvn::HostPath(program);
        if (!kvn::FileExists(path) || !kvn::ReadWholeFile(path)) {
            std::cerr << "kvn-compile: cannot read program file " << program << '\n';
            failed = true;
            continue;
        }
        compiledNow.reset();
        if (ifNeeded && session.IsCompiledCurrent(path, *field)) {
            if (toStdout) {
                const auto lines = session.LoadCompiled(path, *field);
                if (lines)
                    for (size_t i = 1; i < lines->size(); ++i)
                        std::cout << (*lines)[i] << "\r\n";
            }
        } else if (toStdout) {
            const auto lines = session.CompileLines(path, *field);
            if (!lines) {
                failed = true;
                continue;
            }
            std::cout << kvn::CompiledText(*lines);
        } else if (!session.CompileProgram(path, *field)) {
            failed = true;
            continue;
        }
        std::optional<kvn::Toolpath> toolpath;
        if (stats || check) toolpath = toolpathOf(path);
        if (check && toolpath) {
            kvn::PlacePanel(session.Machine(), path, *toolpath);
            for (const auto& f : kvn::CheckPlacement(*toolpath, session.Machine())) {
                statsOut << kvn::TravelFindingText(kvn::NameOf(path), f).substr(3) << '\n';
                outOfTravel = true;
            }
        }
        if (stats && toolpath) {
            const double seconds =
                kvn::EstimateCycleTime(*toolpath, kvn::ReadMotionSettings(session.Machine())).total;
            char exact[32];
            std::snprintf(exact, sizeof exact, " (%.1f s)", seconds);
            statsOut << program << ": " << kvn::CycleTimeText(seconds) << exact << '\n';
        }
        if (stats && compiledNow) {
            const auto& s = session.LastStats();
            // Every hole the compiled program drills, whether the optimizer placed it or the
            // program's own G81 and line-boring statements did.
            int top = 0, edges = 0;
            if (toolpath)
                for (const auto& m : toolpath->moves) {
                    if (m.kind == kvn::MoveKind::DrillStroke)
                        top += static_cast<int>(m.holes.size());
                    else if (m.kind == kvn::MoveKind::HorizontalStroke)
                        edges += static_cast<int>(m.holes.size());
                }
            statsOut << program << ": optimised holes " << s.holes << " (gang strokes "
                     << s.gangStrokes << ", head strokes " << s.headStrokes << "), drilled holes "
                     << top + edges << " (top " << top << ", edges " << edges << "), head travel "
                     << s.headTravel << ", exact order " << s.exactTravel << ", shortest order "
                     << s.shortestTravel << '\n';
        }
    }
#ifdef KVN_PREVIEW
    if (!preview.empty() && !failed) {
        const std::string path = kvn::HostPath(programs.front());
        // What was compiled just now, else the current compiled file.
        std::optional<kvn::CompiledLineBlock> compiled;
        const std::vector<int>* sourceLines = nullptr;
        if (compiledNow) {
            compiled = kvn::CompiledLineBlock::FromOutput(*compiledNow);
            sourceLines = &session.LastSourceLines();
        } else if (session.IsCompiledCurrent(path, *field))
            compiled = kvn::CompiledLineBlock::Read(kvn::CompiledFileName(path, *field));
        std::string message;
        if (!compiled) {
            std::cerr << "kvn-compile: no compiled file to draw for " << programs.front() << '\n';
            failed = true;
        } else if (!kvn::WritePreviewPicture(session.Machine(), path, *field, std::move(*compiled),
                                             sourceLines, preview, message)) {
            std::cerr << "kvn-compile: " << message << '\n';
            failed = true;
        }
    }
#endif
    std::cout.flush();
    if (failed) return 2;
    return warned || outOfTravel ? 1 : 0;
}
