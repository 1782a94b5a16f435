#pragma once
// "Program Selection": modeless and above the other windows, so that the operator keeps
// working in the run list while it is open. A view over ProgramBrowser.
#include <QWidget>

#include <memory>

class QAction;
class QGroupBox;
class QMenuBar;
class QLabel;
class QListWidget;
class QPushButton;

namespace kvn {

class GridView;
class PathBrowseDialog;
class ProgramBrowser;
class Station;
class PollPausedPrompts;
class StationBrowserHost;

class ProgramSelectionWindow : public QWidget {
    Q_OBJECT
  public:
    ProgramSelectionWindow(Station& station, QWidget* parent = nullptr);
    ~ProgramSelectionWindow() override;

    // Opens the window (loading its directory list when it was closed) or brings it forward.
    void open();
    ProgramBrowser& browser() { return *browser_; }
    // Brings the widgets in line with the logic.
    void sync();

    GridView* prgPaths;
    QLabel* pPath;
    QLabel* fData;
    QListWidget* progs;
    QListWidget* fileBox;
    QPushButton* btnApply[6];
    QPushButton* btnDone;
    QAction* mnuCut;
    QAction* mnuCopy;
    QAction* mnuPaste;
    QAction* mnuDelete;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // The window's parts, built and connected in this order by the constructor.
    QMenuBar* buildMenu();
    void buildViews();
    QGroupBox* buildClipboard();
    QGroupBox* buildApplyFields();
    void connectPaths();
    void connectPrograms();
    void storePosition();
    void browseForPath();
    void progsSelectionChanged();
    void edit(void (ProgramBrowser::*op)());

    Station& station_;
    std::unique_ptr<StationBrowserHost> host_;
    std::unique_ptr<PollPausedPrompts> prompts_;
    std::unique_ptr<ProgramBrowser> browser_;
    PathBrowseDialog* pathDialog_ = nullptr;
    bool loaded_ = false;
    bool syncing_ = false;
};

} // namespace kvn
