#pragma once
// Small constructors for the controls every page builds; the object name is the control's
// name in the station (BtnHold, BTNStart, ...) so tests and scripts can find it.
#include <QPushButton>
#include <QString>

namespace kvn {

inline QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace kvn
