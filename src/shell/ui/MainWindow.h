#pragma once
// The main window: the four tabs, the two message panels and the logo over one Station.
// It shows the station's state and forwards events to it; key preview sends every key of
// the window through the station's keyboard map first.
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QTabWidget;

namespace kvn {

class AutomaticPage;
class CommandLine;
class DigIo;
class CommSetupDialog;
class GridView;
class LogoLabel;
class MachineMessagesPanel;
class ManualPage;
class ParametersPage;
class PathBrowseDialog;
class ProgramSelectionWindow;
class RunListFileDialog;
class SetupPages;
class Station;
class StationSetupHost;
class SystemMessagesPanel;
class SystemPage;
struct KeyResult;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(Station& station, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows "Virtual controller" under the logo (the window title stays as it is).
    void setVirtualController(bool on);
    // Places the window at the screen's centre, raised by 10 pixels.
    void placeOnScreen();
    void showAboutBox();

    Station& station() { return station_; }
    QTabWidget* mainTab() const { return mainTab_; }
    AutomaticPage* automatic() const { return automatic_; }
    ManualPage* manual() const { return manual_; }
    ParametersPage* parameters() const { return parameters_; }
    SystemPage* system() const { return system_; }
    SystemMessagesPanel* systemMessages() const { return sysPanel_; }
    MachineMessagesPanel* machineMessages() const { return machPanel_; }
    RunListFileDialog* runListDialog() const { return runListDialog_; }
    LogoLabel* logo() const { return logo_; }
    PathBrowseDialog* pathDialog() const { return pathDialog_; }
    ProgramSelectionWindow* programWindow() const { return programWindow_; }
    CommSetupDialog* commDialog() const { return commDialog_; }
    // The logic of the Parameters and System tabs' set-up pages.
    SetupPages& setupPages() { return *setup_; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void bindAutomatic();
    void bindParameters();
    void bindSystem();
    void syncControls();
    void syncMessages();
    void syncVisibleGrids();
    void syncSetup();
    void tabChanged(int index);
    void carryOut(const KeyResult& r);
    void refreshFunctionList();
    void browse(class QLineEdit* field);
    void saveOnClose();
    bool runListHasFocus() const;
    void focusRunList();

    Station& station_;
    std::unique_ptr<StationSetupHost> setupHost_;
    std::unique_ptr<SetupPages> setup_;
    std::unique_ptr<DigIo> digIo_;             // the Digital I/O page's grid and modes
    std::unique_ptr<CommandLine> commandLine_; // and its command line
    QTabWidget* mainTab_;
    AutomaticPage* automatic_;
    ManualPage* manual_;
    ParametersPage* parameters_;
    SystemPage* system_;
    SystemMessagesPanel* sysPanel_;
    MachineMessagesPanel* machPanel_;
    LogoLabel* logo_;
    QLabel* virtualLabel_;
    RunListFileDialog* runListDialog_;
    PathBrowseDialog* pathDialog_;
    ProgramSelectionWindow* programWindow_;
    CommSetupDialog* commDialog_;
    QTimer viewSync_;                    // catches grid changes the station did not announce
    QMetaObject::Connection parmsFocus_; // the focus leaving the parameter pages
    bool closing_ = false;
};

} // namespace kvn
