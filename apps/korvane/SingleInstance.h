#pragma once
// One station per home directory: a lock file in the home directory, and a local socket
// over which a second start asks the first one to raise its window.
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
    // runs, after asking it to raise its window.
    bool claim();
    void onRaiseRequest(std::function<void()> raise) { raise_ = std::move(raise); }

private:
    QString serverName_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> raise_;
};

} // namespace kvn
