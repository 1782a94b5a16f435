#pragma once
// The picture of one compiled program on its field: the table and the panel from the
// machine data and the program's header, holes, cuts and edge strokes from the toolpath.
#include <optional>
#include <string>
#include <vector>

#include "machine/MachineSetup.h"
#include "toolpath/PreviewScene.h"
#include "toolpath/Toolpath.h"

namespace kvn {

// `path` as read from the compiled lines; `programmed`, when given, is the same program
// compiled without cutter compensation: its contours are drawn under the tool paths.
PreviewScene BuildScene(const MachineSetup& machine, const std::string& program,
                        const Toolpath& path, const Toolpath* programmed = nullptr);

// The program compiled again without cutter compensation (quietly, in a session of its own,
// nothing written), for its contours as programmed; nullopt when the machine compensates
// nothing or the program cannot be compiled.
std::optional<Toolpath> ProgrammedToolpath(const MachineSetup& machine, const std::string& program,
                                           int field);
// Everything the preview shows for a program whose toolpath is at hand (on its field): the
// panel, the tool paths, and under them the programmed contours when compensation is on.
PreviewScene BuildProgramScene(const MachineSetup& machine, const std::string& program,
                               Toolpath path);

// The same read straight from a compiled file's text, keeping no moves: the picture, the
// estimate and the checks in one pass. sourceLines, when given, names each compiled line's
// program line; observe, when given, sees every move as it passes. programmed false leaves
// out the contours as programmed (ProgrammedPaths gives them).
PreviewScene BuildProgramScene(const MachineSetup& machine, const std::string& program, int field,
                               CompiledLineBlock compiled,
                               const std::vector<int>* sourceLines = nullptr,
                               const MoveSink& observe = {}, bool programmed = true);
// The contours as programmed, as BuildProgramScene draws them under the tool paths (none when
// the machine compensates nothing or the program cannot be compiled). For a large program
// that is a whole compilation: the preview gets them aside.
std::vector<ScenePath> ProgrammedPaths(const MachineSetup& machine, const std::string& program,
                                       int field);

// The name of a tool kind for the legend ("Drill", "Router", ...).
const char* ToolKindName(int kind);

} // namespace kvn
