#pragma once
// "Load / Save Run List": lists the run-list files of the run-list directory, loads the
// chosen one, saves the run list under a typed name, deletes files. Not modal; stays on top.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kvn {

class Station;

class RunListFileDialog : public QDialog {
    Q_OBJECT
  public:
    RunListFileDialog(Station& station, QWidget* parent = nullptr);

    // ListMode, set by the button (or key) that opens the dialog.
    void open(bool saveMode);
    bool saveMode() const { return saveMode_; }

    QListWidget* rLst;
    QGroupBox* saveFrame;
    QLineEdit* saveRlst;
    QPushButton* btnLoad;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    QPushButton* btnCancel;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void refresh();
    void listClicked();
    void doLoad();
    void doSave();
    void doDelete();

    Station& station_;
    bool saveMode_ = false;
};

} // namespace kvn
