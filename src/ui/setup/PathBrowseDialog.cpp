/*
 * Lets the operator pick a directory from a list of subdirectories and a list of mounted drives,
 * and returns the pick from a modal browse call. The path label holds the current directory,
 * always with a trailing slash. setDirectory fills the subdirectory list and selects the drive
 * holding that directory, while setDrive jumps to a drive's root only when the path is on another
 * drive. The position is read from the per-user settings store on each browse and written back on
 * OK and Cancel; the destructor also writes it to the configuration file.
 */
#include "ui/setup/PathBrowseDialog.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStorageInfo>

#include "config/Config.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// The mount point holding dir: the longest root that is a prefix of it.
QString RootOf(const QString& dir, const QComboBox* drives) {
    QString best = QStringLiteral("/");
    for (int i = 0; i < drives->count(); ++i) {
        QString root = drives->itemText(i);
        if (!root.endsWith('/')) root += '/';
        if ((dir + '/').startsWith(root) && root.size() > best.size()) best = root;
    }
    return best;
}

QString WithSeparator(QString dir) {
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

} // namespace

PathBrowseDialog::PathBrowseDialog(std::function<void(bool)> dialogOpen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::Tool | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      dialogOpen_(std::move(dialogOpen)) {
    setObjectName(QStringLiteral("PathBrowse"));
    setWindowTitle(QStringLiteral("File Path"));
    pathLabel = new QLabel(this);
    pathLabel->setObjectName(QStringLiteral("Path"));
    pathLabel->setFrameShape(QFrame::Panel);
    pathLabel->setFrameShadow(QFrame::Sunken);
    pathLabel->setMinimumWidth(300);
    dirList = new QListWidget(this);
    driveList = new QComboBox(this);
    auto* btnOK = new QPushButton(QStringLiteral("OK"), this);
    auto* btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    dirList->setObjectName(QStringLiteral("DirList"));
    driveList->setObjectName(QStringLiteral("DriveList"));
    btnOK->setObjectName(QStringLiteral("BtnOK"));
    btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Neither button becomes the default, so Return is left to the directory list's item
    // activation instead of pressing OK or Cancel.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto* lay = new QGridLayout(this);
    lay->addWidget(pathLabel, 0, 0, 1, 2);
    lay->addWidget(dirList, 1, 0, 2, 1);
    lay->addWidget(btnOK, 1, 1, Qt::AlignTop);
    lay->addWidget(btnCancel, 2, 1, Qt::AlignTop);
    lay->addWidget(driveList, 3, 0);
    lay->setRowStretch(2, 1);
    pathLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedSize(420, 320);
    // Filled before setDirectory runs, since setDirectory looks up the drive in this list.
    fillDrives();

    connect(btnOK, &QPushButton::clicked, this, &PathBrowseDialog::ok);
    connect(btnCancel, &QPushButton::clicked, this, &PathBrowseDialog::reject);
    connect(dirList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The item is resolved against the shown directory, so ".." becomes "<dir>/..", which
        // setDirectory's cleanPath turns into the parent.
        setDirectory(QDir(pathLabel->text()).absoluteFilePath(item->text()));
    });
    connect(driveList, &QComboBox::activated, this,
            [this](int i) { setDrive(driveList->itemText(i)); });
    driveList->installEventFilter(this);
}

bool PathBrowseDialog::eventFilter(QObject* o, QEvent* e) {
    // The drive list taking the focus brings the directory list to its drive.
    if (o == driveList && e->type() == QEvent::FocusIn) setDrive(driveList->currentText());
    return QDialog::eventFilter(o, e);
}

PathBrowseDialog::~PathBrowseDialog() {
    // The last position also goes to the configuration file when the dialog goes away.
    WriteIni("Positions", "PrefTop", std::to_string(y()));
    WriteIni("Positions", "PrefLeft", std::to_string(x()));
}

void PathBrowseDialog::fillDrives() {
    driveList->clear();
    // Only volumes that are valid, ready and readable are offered.
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && v.isReady() && QDir(v.rootPath()).isReadable())
            driveList->addItem(v.rootPath());
    }
    // "/" is always present and first, so the fallback root from RootOf has an entry to select.
    if (driveList->findText(QStringLiteral("/")) < 0) driveList->insertItem(0, QStringLiteral("/"));
}

QString PathBrowseDialog::path() const {
    return pathLabel->text();
}

void PathBrowseDialog::setDirectory(const QString& dir) {
    // An empty or nonexistent directory falls back to the process's current directory, so the
    // label is always an existing path.
    QDir d(dir.isEmpty() ? QDir::currentPath() : dir);
    if (!d.exists()) d = QDir(QDir::currentPath());
    const QString abs = QDir::cleanPath(d.absolutePath());
    pathLabel->setText(WithSeparator(abs));
    dirList->clear();
    // ".." is offered everywhere except at a filesystem root, which has no parent.
    if (!QDir(abs).isRoot()) dirList->addItem(QStringLiteral(".."));
    dirList->addItems(QDir(abs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    QString root = RootOf(abs, driveList);
    // Drive texts carry no trailing slash except "/" itself, so "/mnt/data/" is chopped to
    // "/mnt/data" before the lookup; a root missing from the list leaves the selection unchanged.
    if (root.size() > 1) root.chop(1);
    const int i = driveList->findText(root);
    if (i >= 0) driveList->setCurrentIndex(i);
}

void PathBrowseDialog::setDrive(const QString& root) {
    QString r = root;
    if (!r.endsWith('/')) r += '/';
    // The label's trailing slash is removed by cleanPath so that RootOf tests the directory
    // itself.
    if (RootOf(QDir::cleanPath(pathLabel->text()), driveList) != r) setDirectory(r);
}

std::optional<QString> PathBrowseDialog::browse(const QString& dir) {
    QSettings s(QStringLiteral("Korvane"), QStringLiteral("Korvane"));
    // With no stored position the dialog opens at 0,0.
    move(s.value(QStringLiteral("PathBrowse/Left"), 0).toInt(),
         s.value(QStringLiteral("PathBrowse/Top"), 0).toInt());
    // The callback is told before the modal loop starts and again after it ends, on both OK and
    // Cancel.
    if (dialogOpen_) dialogOpen_(true);
    // Reset on each call so that a Cancel after an earlier OK still returns nothing.
    chosen_ = false;
    // Backslash separators are converted so QDir and the RootOf prefix test see '/' only.
    setDirectory(QString(dir).replace('\\', '/'));
    exec();
    if (dialogOpen_) dialogOpen_(false);
    if (!chosen_) return std::nullopt;
    return path();
}

void PathBrowseDialog::storePosition() {
    QSettings s(QStringLiteral("Korvane"), QStringLiteral("Korvane"));
    s.setValue(QStringLiteral("PathBrowse/Top"), y());
    s.setValue(QStringLiteral("PathBrowse/Left"), x());
}

void PathBrowseDialog::ok() {
    storePosition();
    // The chosen path, with its trailing slash, is also written to the configuration file as the
    // source path.
    WriteIni("Paths", "Source", FromQ(path()));
    // Set before accept(), because browse reads it as soon as exec() returns.
    chosen_ = true;
    accept();
}

void PathBrowseDialog::reject() {
    // Cancel and Escape.
    storePosition();
    QDialog::reject();
}

} // namespace kvn
