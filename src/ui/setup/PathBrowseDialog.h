#pragma once
// "File Path": picks a directory. Its position is kept in the per-user settings store.
#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;

namespace kvn {

class PathBrowseDialog : public QDialog {
    Q_OBJECT
  public:
    // dialogOpen is told when the dialog opens and closes (the poll reads it).
    PathBrowseDialog(std::function<void(bool)> dialogOpen, QWidget* parent = nullptr);
    ~PathBrowseDialog() override;

    // Shows the dialog modally on `dir`; the chosen directory when closed with OK.
    std::optional<QString> browse(const QString& dir);

    QString path() const;
    void setDirectory(const QString& dir);
    void setDrive(const QString& root); // as choosing it in the drive list

    QLabel* pathLabel;
    QListWidget* dirList;
    QComboBox* driveList;

    void reject() override;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void ok();
    void storePosition();
    void fillDrives();

    std::function<void(bool)> dialogOpen_;
    bool chosen_ = false;
};

} // namespace kvn
