#pragma once
// The preview of one run-list entry: the active row's program and field, compiled first
// when its compiled file is not current; while that entry runs, the compiled lines done
// (from the station's progress of the run) and the head's position (from the controller's
// position report), refreshed on each tick of the station's status poll while the preview
// shows; besides, the position the Manual tab's axis display reads while it shows (jogging),
// with no call of its own to the controller.
#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <map>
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
    ~PreviewSession() override;

    // Prepares the picture of the run list's active row. False, with the reason for the
    // operator in `message`, when the row has no valid entry, a compilation is running or
    // there is no compiled file to read.
    bool OpenActiveEntry(std::string& message);
    // The same, telling the operator why not.
    bool OpenActiveEntry();
    const PreviewScene& Scene() const { return scene_; }
    // The scene handed to the window, which keeps it: the session keeps only what following
    // needs, so that a large picture is held once and goes with the window.
    PreviewScene TakeScene();
    // A compiled file from this many lines on is shown first with its tool paths; the
    // contours as programmed (a compilation of their own) follow from a worker through
    // contoursReady.
    static constexpr size_t kAsideLines = 50000;
    std::vector<ScenePath> TakeContours() { return std::move(contours_); }
    int Row() const { return row_; }

    // While the preview shows, RunTick follows the running entry (without a station poll to
    // follow, every kFollowMs).
    void SetFollowing(bool on);
    bool Following() const { return following_; }
    void RunTick();
    // The head's reference point as the axis display read it (millimetres); a position older
    // than kJogStaleMs is no longer shown once nothing runs.
    void AxisPosition(ScenePoint reference);
    // Ticks come from the station's poll from now on, not from the session's own timer.
    void FollowPoll() { ownTimer_ = false; }
    int DoneLine() const { return doneLine_; }
    const std::optional<ScenePoint>& Head() const { return head_; }

    static constexpr int kFollowMs = 250;
    static constexpr int kJogStaleMs = 1000;

  signals:
    void runStateChanged();
    void contoursReady();

  private:
    PreviewHost& host_;
    PreviewScene scene_;
    int row_ = 0;
    std::vector<int> toolAtLine_; // the tool selected when each compiled line runs
    std::map<int, SceneTool> tools_;
    int doneLine_ = 0;
    std::optional<ScenePoint> head_;
    bool running_ = false; // the entry shown runs: the head comes from its reports
    std::optional<ScenePoint> jogged_;
    QElapsedTimer joggedAt_;
    bool following_ = false;
    bool ownTimer_ = true;
    QTimer timer_;
    QThreadPool aside_;
    quint64 opened_ = 0; // contours of an entry opened before are dropped
    std::vector<ScenePath> contours_;
};

// The X and Y of a position report (counts of motors 1 and 2, separated by blanks) in
// millimetres; nullopt for a reply without two numbers or a resolution of 0.
std::optional<ScenePoint> HeadFromReport(const std::string& reply, double resolutionX,
                                         double resolutionY);

} // namespace kvn
