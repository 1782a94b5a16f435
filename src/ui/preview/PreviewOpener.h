#pragma once
// Opens the preview window for the run list's active entry (F5 and "Preview (f5)" on the
// Automatic tab) and keeps it following the running entry while it shows.
#include <QObject>
#include <QPointer>

#include "preview/PreviewSession.h"
#include "preview/StationPreviewHost.h"

class QWidget;

namespace kvn {

class PreviewWindow;
class Station;

class PreviewOpener : public QObject {
    Q_OBJECT
  public:
    // The window is a child of `owner`'s window, so it closes with it.
    PreviewOpener(Station& station, QWidget* owner);

    void Open();
    PreviewWindow* Window() const;
    PreviewSession& Session() { return session_; }

  private:
    StationPreviewHost host_;
    PreviewSession session_;
    QWidget* owner_;
    QPointer<PreviewWindow> window_;
};

} // namespace kvn
