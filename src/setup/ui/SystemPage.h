#pragma once
// The "System" tab: the controller terminal, the function editor and the "Computer" page
// with the paths. Layout only.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kvn {

class Grid;
class GridView;

class SystemPage : public QWidget {
    Q_OBJECT
public:
    enum Page { Terminal = 0, FunctionEditor = 1, Computer = 2 };

    SystemPage(Grid& pmTerm, Grid& pmacCmds, QWidget* parent = nullptr);

    QTabWidget* system;

    // Terminal
    GridView* pmTerm;
    GridView* pmacCmds;
    QLabel* longMsg;

    // Function Editor
    QGroupBox* editorFrame;
    QListWidget* functions;
    QPlainTextEdit* pmacEd;
    QPushButton* btnLoad;
    QPushButton* btnSave;
    QPushButton* btnInit;
    QPushButton* btnSim; // hidden: nothing shows it

    // Computer
    QLineEdit* progPath;
    QLineEdit* funPath;
    QLineEdit* rlistPath;
    QPushButton* btnBr1; // program path
    QPushButton* btnBr2; // functions
    QPushButton* btnBr3; // run lists
    QPushButton* btnOK;  // "Apply"
    QPushButton* btnCan; // "Revert"
    QPushButton* btnComm;
    QPushButton* btnPlant; // "Plant Monitoring": the broker of position sharing
    // Barcoding
    QCheckBox* bcEnable;    // "Enable"
    QCheckBox* bcAutoStart; // "Auto Start"
    QPushButton* btnBCSet;  // "Settings"
};

} // namespace kvn
