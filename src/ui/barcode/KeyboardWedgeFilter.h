#pragma once
// The keyboard scanner's thin widget side: an application-wide filter that shows every key
// press to the reader's burst detection, holds back the keys that may be part of a scan,
// gives them back to their control when they turn out to be typing, and hands a finished
// scan to the reader instead of the focused cell.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QKeyEvent;

namespace kvn {

class BarcodeStation;

class KeyboardWedgeFilter : public QObject {
    Q_OBJECT
  public:
    // Installs itself on the application; removed with its parent.
    KeyboardWedgeFilter(BarcodeStation& reader, QObject* parent);
    ~KeyboardWedgeFilter() override;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    struct HeldKey {
        QPointer<QObject> target;
        std::unique_ptr<QKeyEvent> event;
    };
    void Release(size_t count);

    BarcodeStation& reader_;
    std::vector<HeldKey> held_;
    QTimer expire_;
    QElapsedTimer clock_;
    bool replaying_ = false;
};

} // namespace kvn
