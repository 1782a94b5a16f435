#pragma once
// Small constructors for the controls every page builds; the object name is the control's
// name in the station (BtnHold, BTNStart, ...) so tests and scripts can find it.
#include <QPushButton>
#include <QString>
#include <QTabWidget>

namespace kvn {

inline QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Moves the page control delta pages on; a step beyond the first or the last page stays put.
inline void StepTab(QTabWidget* tabs, int delta) {
    const int i = tabs->currentIndex() + delta;
    if (i >= 0 && i < tabs->count()) tabs->setCurrentIndex(i);
}

} // namespace kvn
