#pragma once
// kvn-compile --preview: the toolpath picture of one compiled program as SVG or PNG, drawn
// without a display.
#include <string>
#include <vector>

#include "machine/MachineSetup.h"
#include "toolpath/CompiledLineBlock.h"

namespace kvn {

// The picture of the compiled lines of `program` on `field`, read straight into the picture
// (no moves kept); sourceLines, when given, the program line of each compiled line. False
// (with the reason in `message`) when the picture could not be written.
bool WritePreviewPicture(const MachineSetup& machine, const std::string& program, int field,
                         CompiledLineBlock compiled, const std::vector<int>* sourceLines,
                         const std::string& file, std::string& message);

} // namespace kvn
