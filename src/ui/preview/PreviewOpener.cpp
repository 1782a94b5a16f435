#include "ui/preview/PreviewOpener.h"

#include <QWidget>

#include "ui/preview/PreviewWindow.h"

namespace kvn {

PreviewOpener::PreviewOpener(Station& station, QWidget* owner)
    : QObject(owner), host_(station), session_(host_), owner_(owner) {
    connect(&session_, &PreviewSession::runStateChanged, this, [this] {
        if (window_) window_->SetRunState(session_.DoneLine(), session_.Head());
    });
}

PreviewWindow* PreviewOpener::Window() const {
    return window_;
}

void PreviewOpener::Open() {
    if (!session_.OpenActiveEntry()) return;
    if (!window_) {
        window_ = new PreviewWindow(owner_ ? owner_->window() : nullptr);
        connect(window_, &PreviewWindow::visibilityChanged, &session_,
                &PreviewSession::SetFollowing);
    }
    window_->SetScene(session_.Scene());
    window_->SetRunState(session_.DoneLine(), session_.Head());
    window_->show();
    window_->raise();
    window_->activateWindow();
    session_.SetFollowing(true);
}

} // namespace kvn
