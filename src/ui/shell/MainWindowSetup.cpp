// Closing the window: every edit of the Parameters and System tabs is kept, as if the
// operator had left each control.
#include "setup/SetupPages.h"
#include "station/Station.h"
#include "ui/setup/ParametersPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"

namespace kvn {

void MainWindow::saveOnClose() {
    // An open cell editor writes its cell, a box typed in is left, every grid edited since it
    // was last left is saved.
    for (GridView* v : findChildren<GridView*>())
        v->commitPendingEdit();
    parameters_->leaveBoxes();
    setup_->SavePending();
    // An edited function file is offered for saving, as loading another file does.
    if (station_.Setup().FunctionChanged()) station_.Setup().FunctionLoad({});
}

} // namespace kvn
