#pragma once
// The preview of one run-list entry as the station sees it: the active row's program and
// field, compiled first (through the station's compiler session) when its compiled file is
// not current; while that entry runs, the compiled line the controller has reached (from the
// lines sent and what the rotary buffer still holds) and the head's position (from the
// controller's position report), refreshed on a timer while the preview shows.
#include <QObject>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "toolpath/draw/PreviewScene.h"

namespace kvn {

class Station;

class PreviewSession : public QObject {
    Q_OBJECT
  public:
    explicit PreviewSession(Station& station, QObject* parent = nullptr);

    // Prepares the picture of the run list's active row. False, with the reason for the
    // operator in `message`, when the row has no valid entry, a compilation is running or
    // there is no compiled file to read.
    bool OpenActiveEntry(std::string& message);
    // The same, telling the operator why not (message poll paused around the message).
    bool OpenActiveEntry();
    const PreviewScene& Scene() const { return scene_; }
    int Row() const { return row_; }

    // While the preview shows, RunTick follows the running entry every 250 ms.
    void SetFollowing(bool on);
    bool Following() const { return timer_.isActive(); }
    void RunTick();
    int DoneLine() const { return doneLine_; }
    const std::optional<ScenePoint>& Head() const { return head_; }

  signals:
    void runStateChanged();

  private:
    Station& station_;
    PreviewScene scene_;
    int row_ = 0;
    std::string source_;
    int field_ = 0;
    std::vector<int> toolAtLine_; // the tool selected when each compiled line runs
    int doneLine_ = 0;
    std::optional<ScenePoint> head_;
    QTimer timer_;
};

// The last line a streamed entry has done: the last line the controller took, less what its
// rotary buffer still holds (`pending`, from "pr", counts the line in progress); never below 0.
int ExecutingLine(int lastTaken, int pending);
// The X and Y of a position report (counts of motors 1 and 2, separated by blanks) in
// millimetres; nullopt for a reply without two numbers or a resolution of 0.
std::optional<ScenePoint> HeadFromReport(const std::string& reply, double resolutionX,
                                         double resolutionY);

} // namespace kvn
