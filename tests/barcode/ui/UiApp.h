#pragma once
// The one application of the bar-code widget tests. The platform is the environment's:
// offscreen under CTest, a display for screenshots.
#include <QApplication>
#include <QWidget>

namespace kvn::test {

inline void UiApp() {
    static int argc = 1;
    static char name[] = "kvn_barcode_ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance())
        new QApplication(argc, argv); // never torn down among statics
}

// With KVN_SCREENSHOTS set to a directory, the widget is written there as a picture.
inline void Shot(QWidget& w, const char* name) {
    const QByteArray dir = qgetenv("KVN_SCREENSHOTS");
    if (!dir.isEmpty()) w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

} // namespace kvn::test
