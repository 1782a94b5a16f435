#pragma once
// The "Automatic" tab: the run list grid, the run controls, the run-list file buttons, the
// progress strip and the compilation status frame over them. The page binds its controls to
// the station, follows the station's state and owns the windows it opens: the run-list file
// dialog, the program selection window and the preview.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kvn {

class CompileStatusFrame;
class GridView;
class PreviewOpener;
class ProgramSelectionWindow;
class ProgressStrip;
class RestartDialog;
class RunListFileDialog;
class Station;
struct KeyResult;

class AutomaticPage : public QWidget {
    Q_OBJECT
  public:
    // The station outlives the page.
    AutomaticPage(Station& station, QWidget* parent = nullptr);

    // Shows the station's state: enabled buttons, the boxes, the list's name, the grid and
    // the progress. The window calls it after every key as well, since a key's action need
    // not announce itself.
    void sync();
    // The tab's own actions of a key (the preview).
    void carryOut(const KeyResult& r);

    bool runListHasFocus() const;
    // Inside the list already (an open cell editor among it) the focus stays: moving it would
    // close the editor and lose the key being typed.
    void focusRunList();
    // A key that arrived elsewhere but belongs to the run list (the capital typed with Shift).
    void typeIntoRunList(const QKeyEvent& k);
    // The window closes: the run-list dialog, which stays on top, goes with it.
    void windowClosing();

  private:
    // The page's groups, built in this order by the constructor.
    void buildRunListFrame();
    QWidget* buildRunControls();
    QWidget* buildFeedOverride(QWidget* controls);
    QVBoxLayout* buildParking();
    void bind();
    void bindRunList();
    void openRunListDialog(bool save);

    Station& station_;
    GridView* runList_;
    QPushButton* btnStart_; // BTNStart
    QPushButton* btnStop_;  // BTNStop
    QPushButton* btnHold_;  // BtnHold
    QPushButton* btnCompile_;
    QPushButton* btnPreview_; // the toolpath of the active entry
    QPushButton* btnRestart_; // restart the active entry at an operation
    QPushButton* feedSlower_;
    QPushButton* feedFaster_;
    QLabel* feedOverride_;
    QPushButton* btnLoad_;  // LoadLst
    QPushButton* btnSave_;  // SaveLst
    QPushButton* btnClear_; // BtnClr
    QCheckBox* parkX_;
    QCheckBox* parkY_;
    QCheckBox* runOnce_;
    QLabel* lstName_;
    QGroupBox* runListFrame_;
    CompileStatusFrame* compileFrame_;
    ProgressStrip* progress_; // under the run list, above the controls
    RunListFileDialog* runListDialog_;
    ProgramSelectionWindow* programWindow_;
    PreviewOpener* preview_;
    RestartDialog* restartDialog_;
};

} // namespace kvn
