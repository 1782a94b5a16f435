/*
 * Assembles the preview scene of one program on a field: its name, the field's code and mirroring
 * when the field is valid, the table from the machine limits, the panel from the header's size,
 * and the compiled lines as handed in.
 */
#include "toolpath/draw/SceneBuilder.h"

#include "language/ProgramHeader.h"
#include "machine/Fields.h"
#include "toolpath/draw/ScenePlacement.h"
#include "util/Numbers.h"
#include "util/Paths.h"

namespace kvn {

PreviewScene BuildScene(const MachineSetup& machine, const std::string& program, int field,
                        const std::vector<std::string>& compiledLines) {
    PreviewScene scene;
    scene.program = NameOf(program);
    scene.field = field;
    if (ValidField(field)) {
        scene.fieldCode = FieldInfoOf(field).code;
        scene.mirrored = FieldInfoOf(field).mirrored;
    }
    scene.table = TableRect(machine.limits);
    const ProgramHeader header = ReadProgramHeader(program);
    // When the header can't be read, the scene keeps its default panel.
    if (header.ok) {
        double length = LeadNum(header.length), width = LeadNum(header.width);
        // The compiler's rule: a panel under 150 by 100 is measured in inches.
        if (length < 150 && width < 100) {
            // For example, a header of 48 by 24 falls under the rule and becomes 1219.2 by 609.6
            // mm.
            length *= 25.4;
            width *= 25.4;
        }
        scene.panel = PanelRect(machine.offsets, field, length, width);
    }
    scene.compiledLines = compiledLines;
    return scene;
}

} // namespace kvn
