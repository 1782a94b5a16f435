/*
 * Draws the scene built from one compiled program into a picture file. When the process has no Qt
 * application yet, one is made on the offscreen platform for the length of this call and destroyed
 * on return.
 */
#include "Preview.h"

#include <QGuiApplication>

#include <memory>
#include <utility>

#include "draw/PictureFiles.h"
#include "toolpath/SceneBuilder.h"

namespace kvn {

bool WritePreviewPicture(const MachineSetup& machine, const std::string& program, int field,
                         CompiledLineBlock compiled, const std::vector<int>* sourceLines,
                         const std::string& file, std::string& message) {
    // The legend needs fonts, hence an application; the offscreen platform needs no display.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because a Qt application keeps references to argc and argv, which must stay valid
        // while it lives.
        static int argc = 1;
        static char name[] = "kvn-compile";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return WritePicture(
        BuildProgramScene(machine, program, field, std::move(compiled), sourceLines), file,
        message);
}

} // namespace kvn
