/*
 * Binds the System page's bar-code checkboxes and Settings button to the BarcodeStation and adds a
 * Reader choice to the same row. Clicks and choices on the page go through their signals to the
 * reader's setters. The reader's changed signal reruns show(), which redisplays with the widgets'
 * signals blocked. The choice is added only when the layout has the expected shape, so each later
 * use of kind checks it for null.
 */
#include "ui/setup/BarcodeControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "barcode/BarcodeStation.h"
#include "ui/barcode/FieldSelectionDialog.h"
#include "ui/barcode/KeyboardWedgeFilter.h"
#include "ui/setup/SystemPage.h"

namespace kvn {

void BindBarcodeControls(SystemPage& page, BarcodeStation& reader, QWidget* dialogParent) {
    // "Reader": where labels come from, in the row of "Enable" and "Auto Start".
    QComboBox* kind = nullptr;
    // The choice goes in only if the Enable box's parent is laid out by a grid whose cell at row
    // 1, column 0 holds a horizontal row; otherwise kind stays null and no Reader choice is
    // offered.
    if (auto* grid = qobject_cast<QGridLayout*>(page.barcodeEnable->parentWidget()->layout())) {
        QLayoutItem* item = grid->itemAtPosition(1, 0);
        if (auto* row = item ? qobject_cast<QHBoxLayout*>(item->layout()) : nullptr) {
            QWidget* frame = page.barcodeEnable->parentWidget();
            kind = new QComboBox(frame);
            kind->setObjectName(QStringLiteral("BCReader"));
            kind->addItems({QStringLiteral("Serial"), QStringLiteral("Keyboard")});
            kind->setToolTip(QStringLiteral(
                "Keyboard: a scanner that types its labels, ending each with Enter"));
            // Inserted after Auto Start as a 16-pixel gap, the label and the combo, in that order;
            // if Auto Start is not in the row, indexOf gives -1 and all three go at the row's
            // start.
            const int at = row->indexOf(page.barcodeAutoStart) + 1;
            row->insertSpacing(at, 16);
            row->insertWidget(at + 1, new QLabel(QStringLiteral("Reader"), frame));
            row->insertWidget(at + 2, kind);
        }
    }
    // The lambda keeps page and reader by reference, so both must outlive the connections that
    // call it.
    auto show = [&page, &reader, kind] {
        // Blocking the signals keeps redisplay from firing the page's handlers, so show() never
        // calls the reader's setters.
        QSignalBlocker a(page.barcodeEnable), b(page.barcodeAutoStart);
        page.barcodeEnable->setChecked(reader.Enable());
        page.barcodeAutoStart->setChecked(reader.AutoStart());
        if (kind) {
            QSignalBlocker c(kind);
            // Index 1 is Keyboard and 0 is Serial, following the order of addItems; the activated
            // handler maps back the same way.
            kind->setCurrentIndex(reader.Kind() == ReaderKind::Keyboard ? 1 : 0);
        }
    };
    show();
    // Tied to the Enable box as receiver, so the connection goes when that box is destroyed.
    QObject::connect(&reader, &BarcodeStation::changed, page.barcodeEnable, show);
    QObject::connect(page.barcodeEnable, &QCheckBox::clicked, &reader,
                     [&reader](bool on) { reader.SetEnable(on); });
    QObject::connect(page.barcodeAutoStart, &QCheckBox::clicked, &reader,
                     [&reader](bool on) { reader.SetAutoStart(on); });
    if (kind)
        QObject::connect(kind, &QComboBox::activated, &reader, [&reader](int index) {
            reader.SetReaderKind(index == 1 ? ReaderKind::Keyboard : ReaderKind::Serial);
        });
    QObject::connect(page.barcodeSettings, &QPushButton::clicked, &reader, [&reader, dialogParent] {
        reader.SettingsOpened();
        // The dialog is looked up among dialogParent's children by object name and created only
        // when none is found; later clicks reuse it only if it carries that name.
        auto* dialog = dialogParent->findChild<FieldSelectionDialog*>(QStringLiteral("MacFlds"));
        if (!dialog) dialog = new FieldSelectionDialog(reader.AutoSel(), dialogParent);
        // sync refreshes the dialog before the modal exec, and SettingsOpened and SettingsClosed
        // bracket the whole time it is open.
        dialog->sync();
        dialog->exec();
        reader.SettingsClosed();
    });
    // Keystrokes are watched application-wide, and only while a keyboard reader is enabled.
    new KeyboardWedgeFilter(reader, &page);
}

} // namespace kvn
