#pragma once
// kvn-compile --preview: the toolpath picture of one compiled program as SVG or PNG, drawn
// without a display.
#include <string>

#include "machine/MachineSetup.h"
#include "toolpath/Toolpath.h"

namespace kvn {

// False (with the reason in `message`) when the picture could not be written.
bool WritePreviewPicture(const MachineSetup& machine, const std::string& program, Toolpath path,
                         const std::string& file, std::string& message);

} // namespace kvn
