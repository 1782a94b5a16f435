/*
 * Builds the about dialog and its System Info button. The button first tries to launch a
 * system-information program found on the PATH, detached so it outlives the dialog. When there is
 * none, it shows a message box with details gathered from Qt and /proc. SystemInfoTool and
 * SystemDetails are static, so they need no dialog.
 */
#include "ui/shell/AboutBox.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>

#include "ui/shell/Logo.h"

namespace kvn {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Korvane Machine Control"));
    setObjectName(QStringLiteral("AboutBox"));
    auto* logo = new QLabel(this);
    logo->setPixmap(LogoPixmap(QSize(220, 64)));
    auto* title = new QLabel(QStringLiteral("Korvane Machine Control"), this);
    QFont f = title->font();
    // The title's font is the label's default scaled by 1.6, so 9 points becomes 14.4.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    auto* version =
        new QLabel(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()), this);
    auto* blurb = new QLabel(
        QStringLiteral("Operator station for point-to-point boring and routing machines."), this);
    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("BtnOK"));
    btnOK_->setDefault(true);
    btnSysInfo_ = new QPushButton(QStringLiteral("System Info..."), this);
    btnSysInfo_->setObjectName(QStringLiteral("BtnSysInfo"));
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnSysInfo_, &QPushButton::clicked, this, &AboutBox::showSystemInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnSysInfo_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(logo, 0, Qt::AlignHCenter);
    lay->addWidget(title, 0, Qt::AlignHCenter);
    lay->addWidget(version, 0, Qt::AlignHCenter);
    lay->addWidget(blurb, 0, Qt::AlignHCenter);
    lay->addSpacing(8);
    lay->addLayout(buttons);
    // Fixing the size once every widget is in the layout makes the box exactly as large as its
    // content and not resizable.
    setFixedSize(sizeHint());
}

QString AboutBox::SystemInfoTool() {
    // The list is in order of preference: the first program findExecutable locates wins, and the
    // rest are not searched.
    for (const char* tool : {"hardinfo2", "hardinfo", "kinfocenter", "gnome-system-monitor",
                             "mate-system-monitor", "xfce4-taskmanager"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!path.isEmpty()) return path;
    }
    return {};
}

QString AboutBox::SystemDetails() {
    QString mem;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // Only the first line of the file is read, with its runs of spaces collapsed; without the file
    // the memory line is empty.
    if (meminfo.open(QIODevice::ReadOnly))
        mem = QString::fromLatin1(meminfo.readLine()).simplified();
    QString screen;
    if (auto* s = QGuiApplication::primaryScreen())
        screen = QStringLiteral("%1 x %2 at %3 dpi")
                     .arg(s->size().width())
                     .arg(s->size().height())
                     .arg(qRound(s->logicalDotsPerInch()));
    // Each arg call fills the lowest-numbered markers still open: the four strings take %1 to %4,
    // the thread count %5, and the last four strings %6 to %9.
    return QStringLiteral("Operating system: %1\nKernel: %2 %3\nProcessor: %4, %5 cores\n"
                          "Host: %6\n%7\nScreen: %8\nQt: %9")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture())
        .arg(QThread::idealThreadCount())
        .arg(QSysInfo::machineHostName(), mem, screen, QString::fromLatin1(qVersion()));
}

void AboutBox::showSystemInfo() {
    const QString tool = SystemInfoTool();
    // The message box is the fallback both when no tool is found and when starting it fails.
    if (!tool.isEmpty() && QProcess::startDetached(tool, {})) return;
    QMessageBox::information(this, QStringLiteral("System Information"), SystemDetails());
}

} // namespace kvn
