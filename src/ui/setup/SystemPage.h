#pragma once
// The "System" tab: the controller terminal, the function editor and the "Computer" page
// with the paths, the communications dialog and the bar-code reader's boxes. The page binds
// its own controls to the set-up pages' logic and the station; more pages may be added after
// the three of its own.
#include <QWidget>

#include <optional>

#include "setup/SetupPages.h"

class QCheckBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kvn {

class CommSetupDialog;
class GridView;
class PathBrowseDialog;
class Station;

class SystemPage : public QWidget {
    Q_OBJECT
  public:
    enum Page { Terminal = 0, FunctionEditor = 1, Computer = 2 };

    // The set-up pages and the station outlive the page.
    SystemPage(SetupPages& setup, Station& station, QWidget* parent = nullptr);

    // A page after the others (it binds itself).
    void addPage(QWidget* page, const QString& title);
    void tabShown();
    void tabLeft();
    void stepPage(int delta);

    // The bar-code reader's boxes, which the reader's own binding drives.
    QCheckBox* barcodeEnable;     // "Enable"
    QCheckBox* barcodeAutoStart;  // "Auto Start"
    QPushButton* barcodeSettings; // "Settings"

  signals:
    void linkSettingsClosed();       // the communications dialog closed (the link may be another)
    void plantMonitoringRequested(); // "Plant Monitoring": the broker of position sharing

  private:
    // The three pages, built in this order by the constructor.
    void buildTerminal(const QFont& mono);
    void buildFunctionEditor(const QFont& mono);
    void buildComputer();
    QGroupBox* buildPaths(QWidget* computer);
    QGroupBox* buildBarcoding(QWidget* computer);
    static std::optional<SetupPages::SystemSubPage> setupPage(int index);
    void bind();
    void pageSelected(int index);
    void showPaths(const SetupPages::PathTexts& p);
    void browse(QLineEdit* field);
    void refreshFunctionList();

    SetupPages& setup_;
    Station& station_;
    PathBrowseDialog* pathDialog_;
    CommSetupDialog* commDialog_;
    bool syncingEditor_ = false;

    QTabWidget* system_;

    // Terminal
    GridView* pmTerm_;
    GridView* pmacCmds_;
    QLabel* longMsg_;

    // Function Editor
    QGroupBox* editorFrame_;
    QListWidget* functions_;
    QPlainTextEdit* pmacEd_;
    QPushButton* btnLoad_;
    QPushButton* btnSave_;
    QPushButton* btnInit_;
    QPushButton* btnSim_; // hidden: nothing shows it

    // Computer
    QLineEdit* progPath_;
    QLineEdit* funPath_;
    QLineEdit* rlistPath_;
    QPushButton* btnBr1_; // program path
    QPushButton* btnBr2_; // functions
    QPushButton* btnBr3_; // run lists
    QPushButton* btnOK_;  // "Apply"
    QPushButton* btnCan_; // "Revert"
    QPushButton* btnComm_;
    QPushButton* btnPlant_;
};

} // namespace kvn
