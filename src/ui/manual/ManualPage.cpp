/*
 * Builds the Manual tab's page control from the axis page and a wrapper page holding the
 * DigitalIoPanel. It relays page changes, the tab being entered or left, and window focus changes
 * to the manual control. Only non-spontaneous show and hide events count as entering or leaving,
 * because spontaneous ones come from the window itself. carryOut runs the actions of a key result
 * one after another and reads the XYZ tab's current page for keyboard jogs.
 */
#include "ui/manual/ManualPage.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "manual/ManualControl.h"
#include "ui/manual/AxisPage.h"
#include "ui/manual/DigitalIoPanel.h"
#include "ui/widgets/Controls.h"

namespace kvn {

ManualPage::ManualPage(ManualControl& control, DigIo& io, CommandLine& cmd, QWidget* parent)
    : QWidget(parent), control_(control) {
    manSub = new QTabWidget(this);
    manSub->setObjectName(QStringLiteral("ManSub"));
    // Created without a parent; addTab reparents it into manSub.
    axisPage = new AxisPage(control_);
    xyzTab = axisPage->xyzTab();
    ioPage = new QWidget;
    // The panel gets manSub so it can filter that control's mouse presses and focus.
    auto* ioPanel = new DigitalIoPanel(io, cmd, manSub, ioPage);
    auto* il = new QVBoxLayout(ioPage);
    il->setContentsMargins(4, 4, 4, 4);
    il->addWidget(ioPanel);
    manSub->addTab(axisPage, QStringLiteral("Axis (f9)"));
    manSub->addTab(ioPage, QStringLiteral("Digital I/O (f10)"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(manSub);

    connect(manSub, &QTabWidget::currentChanged, this, [this](int page) {
        // Page changes while the page is hidden are not reported, for example the one from the
        // first addTab during construction.
        if (isVisible()) control_.ManSubPageChanged(page);
        // Entering the Axis page puts the focus on Stop, never on the tab strip.
        if (page == Axis && isVisible()) stopButton()->setFocus();
    });
    // A jog held by a button or key never sees its release once another window has the
    // keyboard and the mouse.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        const QWidget* top = window();
        // Focus moving to any window other than this page's top-level window, or to no window at
        // all, counts as deactivation. It also counts as deactivation while the top-level window
        // has no native handle yet.
        if (!top->windowHandle() || w != top->windowHandle()) control_.WindowDeactivated();
    });
}

void ManualPage::tabEntered() {
    if (manSub->currentIndex() == Axis)
        stopButton()->setFocus();
    else
        manSub->setFocus(); // the I/O panel hands it to its grid
}

QPushButton* ManualPage::stopButton() const {
    return axisPage->stopButton();
}

void ManualPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return; // the window came back, not the tab
    // The current page goes with the call, so the control learns which page was entered.
    control_.ManualShown(manSub->currentIndex());
}

void ManualPage::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (e->spontaneous()) return;
    control_.ManualLeft();
}

void ManualPage::carryOut(const KeyResult& r, int key, Qt::KeyboardModifiers mods) {
    // The actions run in list order, and actions not handled here fall through the default case.
    for (KeyAction a : r.actions) {
        switch (a) {
        case KeyAction::ManualStop:
            control_.JogStop();
            break;
        case KeyAction::SetPoint:
            control_.SetPoint();
            break;
        case KeyAction::KeyboardJog:
            // The same key jogs according to the XYZ page index: XY, Z, Dynamic XY or Open Loop.
            control_.KeyboardJog(key, mods, xyzTab->currentIndex());
            break;
        case KeyAction::PrevManualPage:
            // The previous and next page actions step manSub or xyzTab by -1 or +1.
            StepTab(manSub, -1);
            break;
        case KeyAction::NextManualPage:
            StepTab(manSub, +1);
            break;
        case KeyAction::PrevXyzPage:
            StepTab(xyzTab, -1);
            break;
        case KeyAction::NextXyzPage:
            StepTab(xyzTab, +1);
            break;
        case KeyAction::FocusManualStop:
            stopButton()->setFocus();
            break;
        default:
            break;
        }
    }
}

} // namespace kvn
