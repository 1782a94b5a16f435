#pragma once
// The main window: the four tabs, the two message panels and the logo over one Station.
// Each page binds itself to the station; the window keeps what spans the tabs: the key
// preview, which sends every key of the window through the station's keyboard map first,
// the changes of tab and the closing.
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QTabWidget;

namespace kvn {

class AutomaticPage;
class CommandLine;
class DigIo;
class LogoLabel;
class MachineMessagesPanel;
class ManualPage;
class ParametersPage;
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
    ManualPage* manual() const { return manual_; }
    SystemPage* system() const { return system_; }
    MachineMessagesPanel* machineMessages() const { return machPanel_; }
    // The logic of the Parameters and System tabs' set-up pages.
    SetupPages& setupPages() { return *setup_; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void buildTabs();
    void buildVirtualLabel();
    void syncMessages();
    void syncVisibleGrids();
    void tabChanged(int index);
    void carryOut(const KeyResult& r);
    void saveOnClose();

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
    QTimer viewSync_; // catches grid changes the station did not announce
    bool closing_ = false;
};

} // namespace kvn
