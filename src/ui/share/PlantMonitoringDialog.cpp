/*
 * Edits the position-sharing settings: broker, topic, username, password file and CA file. The
 * boxes are filled from the share's current settings when the dialog is built. OK checks the
 * topic, then copies the boxes over the current settings and hands them to the share; Cancel
 * changes nothing. A timer started in the constructor rewrites the state label from the share
 * every 500 ms while the dialog exists. The topic is converted as UTF-8 and the file names as
 * local 8-bit text, so both keep characters outside Latin-1.
 */
#include "ui/share/PlantMonitoringDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "share/PositionShare.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// A file name box with a "..." button that picks the file (never opens or shows it).
QWidget* FileRow(QLineEdit* edit, const QString& caption, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* pick = new QPushButton(QStringLiteral("..."), row);
    pick->setFixedWidth(32);
    h->addWidget(edit, 1);
    h->addWidget(pick);
    QObject::connect(pick, &QPushButton::clicked, row, [edit, caption, row] {
        // The file dialog opens at the name already in the box; an empty result from Cancel leaves
        // the box as it was.
        const QString f = QFileDialog::getOpenFileName(row, caption, edit->text());
        if (!f.isEmpty()) edit->setText(f);
    });
    return row;
}

} // namespace

PlantMonitoringDialog::PlantMonitoringDialog(PositionShare& share, QWidget* parent)
    : QDialog(parent), share_(share) {
    setWindowTitle(QStringLiteral("Plant Monitoring"));
    broker = new QLineEdit(this);
    // The broker box may be empty; the placeholder says that switches sharing off.
    broker->setPlaceholderText(QStringLiteral("host or host:port; empty: off"));
    topic = new QLineEdit(this);
    topic->setPlaceholderText(ToQ(DefaultTopic()));
    username = new QLineEdit(this);
    passwordFile = new QLineEdit(this);
    passwordFile->setPlaceholderText(QStringLiteral("file holding the password"));
    caFile = new QLineEdit(this);
    // The placeholder says that giving a CA file turns on TLS.
    caFile->setPlaceholderText(QStringLiteral("given: TLS"));
    status = new QLabel(this);
    status->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Broker"), broker);
    form->addRow(QStringLiteral("Topic"), topic);
    form->addRow(QStringLiteral("Username"), username);
    form->addRow(QStringLiteral("Password file"),
                 FileRow(passwordFile, QStringLiteral("Password file"), this));
    form->addRow(QStringLiteral("CA file"),
                 FileRow(caFile, QStringLiteral("CA certificate"), this));
    form->addRow(QStringLiteral("State"), status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A topic the broker would not pass on is refused here, before it replaces one that works.
        const std::string bad = TopicProblem(topic->text().toUtf8().toStdString());
        if (!bad.empty()) {
            QMessageBox::warning(this, windowTitle(), QString::fromUtf8(bad.c_str()));
            topic->setFocus();
            // The dialog stays open with the topic box focused, and the share keeps its old
            // settings.
            return;
        }
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(buttons);

    // The state label keeps showing the share's status while the dialog is open, without waiting
    // for a reload.
    refresh_.setInterval(500);
    connect(&refresh_, &QTimer::timeout, this, [this] { status->setText(ToQ(share_.Status())); });
    refresh_.start();
    load();
}

void PlantMonitoringDialog::load() {
    const ShareSettings& s = share_.Settings();
    broker->setText(ToQ(s.broker));
    topic->setText(QString::fromUtf8(s.topic.c_str())); // MQTT topics are UTF-8
    username->setText(ToQ(s.username));
    passwordFile->setText(QString::fromLocal8Bit(s.passwordFile.c_str()));
    caFile->setText(QString::fromLocal8Bit(s.caFile.c_str()));
    // The state is also shown at once, rather than after the first timer tick.
    status->setText(ToQ(share_.Status()));
}

void PlantMonitoringDialog::store() {
    // Copied from the share so that settings fields with no box here keep their values through
    // Apply.
    ShareSettings s = share_.Settings(); // keeps what the dialog does not show
    s.broker = FromQ(broker->text());
    s.topic = topic->text().toUtf8().toStdString();
    s.username = FromQ(username->text());
    s.passwordFile = passwordFile->text().toLocal8Bit().toStdString();
    s.caFile = caFile->text().toLocal8Bit().toStdString();
    share_.Apply(s);
}

} // namespace kvn
