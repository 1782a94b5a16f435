#pragma once
// The picture of one compiled program on its field: the table and the panel from the
// machine data and the program's header, the moves and strokes from the compiled lines.
#include <string>
#include <vector>

#include "machine/MachineSetup.h"
#include "toolpath/draw/PreviewScene.h"

namespace kvn {

// `compiledLines` as the compiled file reads back (entry 0 unused).
PreviewScene BuildScene(const MachineSetup& machine, const std::string& program, int field,
                        const std::vector<std::string>& compiledLines);

} // namespace kvn
