/*
 * Builds the Manual tab's widget tree. ManSub holds the Axis page, whose XYZTab has four empty
 * pages, and the Digital I/O page, which holds the DigitalIoPanel built from the given DigIo and
 * CommandLine. Each widget gets a parent through the constructor, addTab or a layout, so Qt frees
 * it along with this page.
 */
#include "manual/ui/ManualPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "manual/ui/DigitalIoPanel.h"

namespace kvn {

ManualPage::ManualPage(DigIo& io, CommandLine& cmd, QWidget* parent) : QWidget(parent) {
    manSub = new QTabWidget(this);
    manSub->setObjectName(QStringLiteral("ManSub"));
    axisPage = new QWidget;
    xyzTab = new QTabWidget(axisPage);
    xyzTab->setObjectName(QStringLiteral("XYZTab"));
    // Tab order gives the indices 0 to 3 that the XyzPage values name.
    for (const char* caption : {"X Y", "Z ", "Dynamic XY", "Open Loop"})
        xyzTab->addTab(new QWidget, QString::fromLatin1(caption));
    auto* al = new QVBoxLayout(axisPage);
    al->addWidget(xyzTab);
    ioPage = new QWidget;
    ioPanel_ = new DigitalIoPanel(io, cmd, ioPage);
    auto* il = new QVBoxLayout(ioPage);
    il->setContentsMargins(4, 4, 4, 4);
    il->addWidget(ioPanel_);
    // Axis is added first, so its index is 0, the value of Page::Axis.
    manSub->addTab(axisPage, QStringLiteral("Axis (f9)"));
    manSub->addTab(ioPage, QStringLiteral("Digital I/O (f10)"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(manSub);
}

} // namespace kvn
