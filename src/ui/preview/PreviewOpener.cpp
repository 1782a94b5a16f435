#include "ui/preview/PreviewOpener.h"

#include <QWidget>
#include <malloc.h>

#include "manual/ManualControl.h"
#include "station/Station.h"
#include "station/StatusPoll.h"
#include "ui/preview/PreviewCanvas.h"
#include "ui/preview/PreviewWindow.h"
#include "util/Numbers.h"

namespace kvn {

PreviewOpener::PreviewOpener(Station& station, QWidget* owner)
    : QObject(owner), host_(station), session_(host_), owner_(owner) {
    connect(&session_, &PreviewSession::runStateChanged, this, [this] {
        if (window_) window_->SetRunState(session_.DoneLine(), session_.Head());
    });
    connect(&session_, &PreviewSession::contoursReady, this, [this] {
        if (window_) window_->Canvas()->AddPaths(session_.TakeContours());
    });
    // The running entry is followed on each tick of the station's status poll (it reports
    // every tick through messagesChanged), not on a timer of the preview's own.
    session_.FollowPoll();
    connect(&station.Poll(), &StatusPoll::messagesChanged, this, [this] {
        if (window_ && session_.Following()) session_.RunTick();
    });
    // The Manual tab's axis display reads the position while it shows: the jogged head is
    // taken from it, with no call of the preview's own to the controller.
    ManualControl& manual = station.Manual();
    connect(&manual, &ManualControl::displayChanged, this, [this, &manual] {
        if (!window_ || !session_.Following() || !manual.DisplayTimerActive() ||
            manual.Display().DisplayMode() != AxisDisplay::Mode::Position)
            return;
        session_.AxisPosition(
            {LeadNum(manual.Display().Text(0)), LeadNum(manual.Display().Text(1))});
    });
}

PreviewWindow* PreviewOpener::Window() const {
    return window_;
}

void PreviewOpener::Open() {
    if (!session_.OpenActiveEntry()) return;
    if (!window_) {
        // Closed, the window goes with its picture: a large program's memory is given back.
        window_ = new PreviewWindow(owner_ ? owner_->window() : nullptr);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        // A picture of a million pieces is many small blocks: the heap's free pages go back
        // to the system with it, not only to the heap.
        connect(window_, &QObject::destroyed, this, [] { malloc_trim(0); });
        connect(window_, &PreviewWindow::visibilityChanged, &session_,
                &PreviewSession::SetFollowing);
    }
    window_->SetScene(session_.TakeScene());
    window_->SetRunState(session_.DoneLine(), session_.Head());
    window_->show();
    window_->raise();
    window_->activateWindow();
    session_.SetFollowing(true);
}

} // namespace kvn
