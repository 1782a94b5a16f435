/*
 * Edits the controller link settings. The constructor builds the form and loads the link's current
 * settings; OK stores the edited values back to the link before closing; and the link choice
 * enables only the fields that kind of link uses. Each kind is kept as item data, so load and
 * store match on "virtual", "ethernet" or "serial" rather than on the shown text.
 */
#include "controller/ui/CommSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controller/ControllerLink.h"
#include "widgets/Latin1.h"

namespace kvn {

CommSetupDialog::CommSetupDialog(ControllerLink& link, QWidget* parent)
    : QDialog(parent), link_(link) {
    setObjectName(QStringLiteral("CommSetup"));
    setWindowTitle(QStringLiteral("Communications"));
    linkKind = new QComboBox(this);
    linkKind->addItem(QStringLiteral("Virtual controller"), QStringLiteral("virtual"));
    linkKind->addItem(QStringLiteral("Ethernet"), QStringLiteral("ethernet"));
    linkKind->addItem(QStringLiteral("Serial"), QStringLiteral("serial"));
    host = new QLineEdit(this);
    port = new QSpinBox(this);
    port->setRange(1, 65535);
    device = new QLineEdit(this);
    device->setPlaceholderText(QStringLiteral("from the port number"));
    comm = new QSpinBox(this);
    comm->setRange(1, 64);
    baud = new QComboBox(this);
    for (int b : {9600, 19200, 38400, 57600, 115200}) baud->addItem(QString::number(b));
    timeout = new QSpinBox(this);
    timeout->setRange(100, 600000);
    timeout->setSuffix(QStringLiteral(" ms"));
    timeout->setSingleStep(500);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Link:"), linkKind);
    form->addRow(QStringLiteral("Host:"), host);
    form->addRow(QStringLiteral("Port:"), port);
    form->addRow(QStringLiteral("Serial device:"), device);
    form->addRow(QStringLiteral("Comm port:"), comm);
    form->addRow(QStringLiteral("Baud rate:"), baud);
    form->addRow(QStringLiteral("Time-out:"), timeout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // store runs before accept, so the link already holds the new settings when the dialog closes.
    // Cancel changes nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(linkKind, &QComboBox::currentIndexChanged, this, &CommSetupDialog::linkChanged);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
    // load calls linkChanged itself, since setting the index that is already current emits no
    // change signal.
    load();
}

void CommSetupDialog::load() {
    const LinkSettings ls = link_.Settings();
    // A kind not found among the items falls back to the first item, the virtual controller.
    const int i = linkKind->findData(ToQ(LinkKindName(ls.kind)));
    linkKind->setCurrentIndex(i >= 0 ? i : 0);
    host->setText(ToQ(ls.host));
    port->setValue(ls.port);
    device->setText(ToQ(ls.device));
    comm->setValue(ls.commPort);
    // Selects the matching rate. On this non-editable combo, a rate not in the list leaves the
    // selection as it was.
    baud->setCurrentText(QString::number(ls.baudRate));
    timeout->setValue(ls.timeoutMs);
    linkChanged();
}

void CommSetupDialog::store() {
    // Starts from the link's current settings, so the settings the dialog does not show are kept.
    // Kind text that does not parse becomes Virtual.
    LinkSettings ls = link_.Settings();
    ls.kind = ParseLinkKind(FromQ(linkKind->currentData().toString())).value_or(LinkKind::Virtual);
    ls.host = FromQ(host->text().trimmed());
    ls.port = port->value();
    ls.device = FromQ(device->text().trimmed());
    ls.commPort = comm->value();
    ls.baudRate = baud->currentText().toInt();
    ls.timeoutMs = timeout->value();
    link_.ApplyCommSetup(ls);
}

// Host and port serve only the Ethernet link, and device, comm port and baud only the serial one.
// The virtual link leaves all of them disabled.
void CommSetupDialog::linkChanged() {
    const QString mode = linkKind->currentData().toString();
    host->setEnabled(mode == QLatin1String("ethernet"));
    port->setEnabled(mode == QLatin1String("ethernet"));
    for (QWidget* w : std::initializer_list<QWidget*>{device, comm, baud})
        w->setEnabled(mode == QLatin1String("serial"));
}

} // namespace kvn
