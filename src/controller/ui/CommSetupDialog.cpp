#include "controller/ui/CommSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "config/Config.h"
#include "config/Settings.h"
#include "shell/ui/Latin1.h"
#include "util/Numbers.h"

namespace kvn {

CommSetupDialog::CommSetupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CommSetup"));
    setWindowTitle(QStringLiteral("Communications"));
    link = new QComboBox(this);
    link->addItem(QStringLiteral("Virtual controller"), QStringLiteral("virtual"));
    link->addItem(QStringLiteral("Ethernet"), QStringLiteral("ethernet"));
    link->addItem(QStringLiteral("Serial"), QStringLiteral("serial"));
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
    form->addRow(QStringLiteral("Link:"), link);
    form->addRow(QStringLiteral("Host:"), host);
    form->addRow(QStringLiteral("Port:"), port);
    form->addRow(QStringLiteral("Serial device:"), device);
    form->addRow(QStringLiteral("Comm port:"), comm);
    form->addRow(QStringLiteral("Baud rate:"), baud);
    form->addRow(QStringLiteral("Time-out:"), timeout);
    auto* note = new QLabel(QStringLiteral("Changes take effect at the next start."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        store();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(link, &QComboBox::currentIndexChanged, this, &CommSetupDialog::linkChanged);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(note);
    lay->addWidget(buttons);
    load();
}

void CommSetupDialog::load() {
    const QString mode = ToQ(ReadIni("Communications", "Link")).trimmed().toLower();
    const int i = link->findData(mode.isEmpty() ? QStringLiteral("virtual") : mode);
    link->setCurrentIndex(i >= 0 ? i : 0);
    host->setText(ToQ(ReadIni("Communications", "Host")));
    port->setValue(int(ReadIniNumber("Communications", "Port", 1025)));
    device->setText(ToQ(ReadIni("Communications", "Device")));
    comm->setValue(CommPort());
    baud->setCurrentText(QString::number(BaudRate()));
    timeout->setValue(TimeoutMs());
    linkChanged();
}

void CommSetupDialog::store() {
    WriteIni("Communications", "Link", FromQ(link->currentData().toString()));
    WriteIni("Communications", "Host", FromQ(host->text().trimmed()));
    WriteIni("Communications", "Port", std::to_string(port->value()));
    WriteIni("Communications", "Device", FromQ(device->text().trimmed()));
    WriteIni("Communications", "Comm", std::to_string(comm->value()));
    WriteIni("Communications", "BaudRate", FromQ(baud->currentText()));
    WriteIni("Communications", "Timeout", std::to_string(timeout->value()));
}

void CommSetupDialog::linkChanged() {
    const QString mode = link->currentData().toString();
    host->setEnabled(mode == QLatin1String("ethernet"));
    port->setEnabled(mode == QLatin1String("ethernet"));
    for (QWidget* w : std::initializer_list<QWidget*>{device, comm, baud})
        w->setEnabled(mode == QLatin1String("serial"));
}

} // namespace kvn
