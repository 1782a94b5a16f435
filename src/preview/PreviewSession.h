#pragma once
// The preview of one run-list entry: the active row's program and field, compiled first
// when its compiled file is not current; while that entry runs, the compiled lines done
// (from the station's progress of the run) and the head's position (from the controller's
// position report), refreshed on a timer while the preview shows.
#include <QObject>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "toolpath/PreviewScene.h"

namespace kvn {

class PreviewHost;

class PreviewSession : public QObject {
    Q_OBJECT
  public:
    // The host outlives the session.
    explicit PreviewSession(PreviewHost& host, QObject* parent = nullptr);

    // Prepares the picture of the run list's active row. False, with the reason for the
    // operator in `message`, when the row has no valid entry, a compilation is running or
    // there is no compiled file to read.
    bool OpenActiveEntry(std::string& message);
    // The same, telling the operator why not.
    bool OpenActiveEntry();
    const PreviewScene& Scene() const { return scene_; }
    int Row() const { return row_; }

    // While the preview shows, RunTick follows the running entry every 250 ms.
    void SetFollowing(bool on);
    void RunTick();
    int DoneLine() const { return doneLine_; }
    const std::optional<ScenePoint>& Head() const { return head_; }

  signals:
    void runStateChanged();

  private:
    PreviewHost& host_;
    PreviewScene scene_;
    int row_ = 0;
    std::vector<int> toolAtLine_; // the tool selected when each compiled line runs
    int doneLine_ = 0;
    std::optional<ScenePoint> head_;
    QTimer timer_;
};

// The X and Y of a position report (counts of motors 1 and 2, separated by blanks) in
// millimetres; nullopt for a reply without two numbers or a resolution of 0.
std::optional<ScenePoint> HeadFromReport(const std::string& reply, double resolutionX,
                                         double resolutionY);

} // namespace kvn
