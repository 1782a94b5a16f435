#pragma once
// The "Automatic" tab: the run list grid, the run controls, the run-list file buttons and
// the compilation status frame over them. Layout only; the window binds it to the station.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kvn {

class CompileStatusFrame;
class CompileStatusLog;
class Grid;
class GridView;
class ProgressStrip;

class AutomaticPage : public QWidget {
    Q_OBJECT
public:
    AutomaticPage(Grid& runList, CompileStatusLog& log, QWidget* parent = nullptr);

    GridView* runList;
    QPushButton* btnStart;   // BTNStart
    QPushButton* btnStop;    // BTNStop
    QPushButton* btnHold;    // BtnHold
    QPushButton* btnCompile;
    QPushButton* btnPreview; // the toolpath of the active entry
    QPushButton* btnLoad;    // LoadLst
    QPushButton* btnSave;    // SaveLst
    QPushButton* btnClear;   // BtnClr
    QCheckBox* parkX;
    QCheckBox* parkY;
    QCheckBox* runOnce;
    QLabel* lstName;
    QGroupBox* runListFrame;
    CompileStatusFrame* compileFrame;
    ProgressStrip* progress; // under the run list, above the controls
};

} // namespace kvn
