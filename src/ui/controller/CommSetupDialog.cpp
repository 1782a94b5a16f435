/*
 * Edits the controller link settings. load() copies link_.Settings() into the controls when the
 * dialog is built, and linkChanged enables only the fields the chosen link kind uses. OK writes
 * every field back through store() and ApplyCommSetup before accepting, and Cancel rejects without
 * storing. The item data strings tie the combo entries to LinkKindName and ParseLinkKind.
 */
#include "ui/controller/CommSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

#include "controller/ControllerLink.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

CommSetupDialog::CommSetupDialog(ControllerLink& link, QWidget* parent)
    : QDialog(parent), link_(link) {
    setObjectName(QStringLiteral("CommSetup"));
    setWindowTitle(QStringLiteral("Communications"));
    linkKind_ = new QComboBox(this);
    // The data string, not the caption, is what load() looks up and store() parses; a kind whose
    // name matches no entry shows the first one.
    linkKind_->addItem(QStringLiteral("Virtual controller"), QStringLiteral("virtual"));
    linkKind_->addItem(QStringLiteral("Ethernet"), QStringLiteral("ethernet"));
    linkKind_->addItem(QStringLiteral("Serial"), QStringLiteral("serial"));
    host_ = new QLineEdit(this);
    port_ = new QSpinBox(this);
    port_->setRange(1, 65535);
    device_ = new QLineEdit(this);
    device_->setPlaceholderText(QStringLiteral("from the port number"));
    comm_ = new QSpinBox(this);
    comm_->setRange(1, 64);
    baud_ = new QComboBox(this);
    // The box is not editable, so a stored rate not in this list leaves the selection unchanged;
    // e.g. 4800 shows 9600, and OK then stores 9600.
    for (int b : {9600, 19200, 38400, 57600, 115200})
        baud_->addItem(QString::number(b));
    timeout_ = new QSpinBox(this);
    // Stored values outside the range are clamped when loaded: 50 ms shows, and is stored back as,
    // 100 ms.
    timeout_->setRange(100, 600000);
    timeout_->setSuffix(QStringLiteral(" ms"));
    timeout_->setSingleStep(500);
    const std::pair<QWidget*, const char*> named[] = {
        {linkKind_, "LinkKind"}, {host_, "Host"},     {port_, "Port"},      {device_, "Device"},
        {comm_, "CommPort"},     {baud_, "BaudRate"}, {timeout_, "Timeout"}};
    for (const auto& [w, name] : named)
        w->setObjectName(QString::fromLatin1(name));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Link:"), linkKind_);
    form->addRow(QStringLiteral("Host:"), host_);
    form->addRow(QStringLiteral("Port:"), port_);
    form->addRow(QStringLiteral("Serial device:"), device_);
    form->addRow(QStringLiteral("Comm port:"), comm_);
    form->addRow(QStringLiteral("Baud rate:"), baud_);
    form->addRow(QStringLiteral("Time-out:"), timeout_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The settings are applied before the dialog closes as accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected before load(), so load()'s index change enables the right fields; load() also
    // calls linkChanged directly because setting index 0 again emits nothing.
    connect(linkKind_, &QComboBox::currentIndexChanged, this, &CommSetupDialog::linkChanged);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
    load();
}

void CommSetupDialog::load() {
    const LinkSettings ls = link_.Settings();
    const int i = linkKind_->findData(ToQ(LinkKindName(ls.kind)));
    linkKind_->setCurrentIndex(i >= 0 ? i : 0);
    host_->setText(ToQ(ls.host));
    port_->setValue(ls.port);
    device_->setText(ToQ(ls.device));
    comm_->setValue(ls.commPort);
    baud_->setCurrentText(QString::number(ls.baudRate));
    timeout_->setValue(ls.timeoutMs);
    linkChanged();
}

void CommSetupDialog::store() {
    // Starts from the link's current settings, so any field this form does not show is kept as it
    // is.
    LinkSettings ls = link_.Settings();
    // A data string that does not parse falls back to the virtual controller.
    ls.kind = ParseLinkKind(FromQ(linkKind_->currentData().toString())).value_or(LinkKind::Virtual);
    ls.host = FromQ(host_->text().trimmed());
    ls.port = port_->value();
    ls.device = FromQ(device_->text().trimmed());
    ls.commPort = comm_->value();
    ls.baudRate = baud_->currentText().toInt();
    ls.timeoutMs = timeout_->value();
    link_.ApplyCommSetup(ls);
}

void CommSetupDialog::linkChanged() {
    // Fields disabled here are still written by store() with whatever they hold.
    const QString mode = linkKind_->currentData().toString();
    host_->setEnabled(mode == QLatin1String("ethernet"));
    port_->setEnabled(mode == QLatin1String("ethernet"));
    for (QWidget* w : std::initializer_list<QWidget*>{device_, comm_, baud_})
        w->setEnabled(mode == QLatin1String("serial"));
}

} // namespace kvn
