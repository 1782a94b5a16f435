#pragma once
// One station per home directory: a lock file in the home directory, and a local socket
// over which a second start asks the first one to raise its window. Both are named after the
// home's own path, so a copy of a home taken while its station runs (lock file and all) is a
// home of its own.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kvn {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const QString& homeDir);

    // True for the first copy (which then listens for later ones); false when another copy
    // runs on this home, after asking it to raise its window.
    bool claim();
    // After a failed claim: whether the running copy answered and was asked to raise.
    bool raised() const { return raised_; }
    // The lock file (in the home directory).
    QString lockPath() const { return lockPath_; }
    void onRaiseRequest(std::function<void()> raise) { raise_ = std::move(raise); }

  private:
    QString serverName_;
    QString lockPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> raise_;
    bool raised_ = false;
};

} // namespace kvn
