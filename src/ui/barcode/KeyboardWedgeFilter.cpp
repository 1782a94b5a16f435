#include "ui/barcode/KeyboardWedgeFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>

#include "barcode/BarcodeStation.h"

namespace kvn {

namespace {

// A burst is over this long after its last key even when the gap is set tighter: the timer
// only gives held keys back, so a late tick costs typing a few milliseconds, an early one
// would split a scan.
constexpr int kExpireSlackMs = 20;

bool ModifierOnly(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// The one Latin-1 byte the key types; empty for a key that types nothing a label holds.
std::string TypedByte(const QKeyEvent& k) {
    if (k.isAutoRepeat() ||
        (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return {};
    const QString text = k.text();
    if (text.size() != 1 || text[0].unicode() > 0xFF) return {};
    return std::string(1, static_cast<char>(text[0].unicode()));
}

} // namespace

KeyboardWedgeFilter::KeyboardWedgeFilter(BarcodeStation& reader, QObject* parent)
    : QObject(parent), reader_(reader) {
    clock_.start();
    expire_.setSingleShot(true);
    connect(&expire_, &QTimer::timeout, this, [this] { Release(reader_.Wedge().Expire()); });
    qApp->installEventFilter(this);
}

KeyboardWedgeFilter::~KeyboardWedgeFilter() {
    if (qApp) qApp->removeEventFilter(this);
}

void KeyboardWedgeFilter::Release(size_t count) {
    // Given back to the control they were meant for, in the order they were typed.
    replaying_ = true;
    for (size_t i = 0; i < count && !held_.empty(); ++i) {
        HeldKey key = std::move(held_.front());
        held_.erase(held_.begin());
        if (key.target) QCoreApplication::sendEvent(key.target, key.event.get());
    }
    replaying_ = false;
}

bool KeyboardWedgeFilter::eventFilter(QObject* o, QEvent* e) {
    if (replaying_ || e->type() != QEvent::KeyPress) return false;
    // Each key is judged once, where it is first delivered: the window system's object sees
    // it before, and the parents of a control that ignores it after.
    QWidget* first = QApplication::focusWidget();
    if (!first) first = QApplication::activeWindow();
    if (!first || o != first) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (ModifierOnly(k->key())) return false; // scanners press Shift for capitals
    if (!reader_.KeyboardActive() || !QApplication::activeWindow()) {
        Release(held_.size());
        reader_.Wedge().Expire();
        return false;
    }
    const qint64 ms = k->timestamp() ? qint64(k->timestamp()) : clock_.elapsed();
    const KeyboardWedge::Step step = reader_.Wedge().Key(TypedByte(*k), ms);
    Release(step.release);
    if (step.label) {
        expire_.stop();
        held_.clear();
        reader_.KeyboardLabel(*step.label);
        return true;
    }
    if (!step.hold) return false;
    held_.push_back(
        {QPointer<QObject>(o), std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(k->clone()))});
    expire_.start(reader_.Wedge().Settings().gapMs + kExpireSlackMs);
    return true;
}

} // namespace kvn
