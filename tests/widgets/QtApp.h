#pragma once
// One QApplication for the whole widget test binary (offscreen platform).
#include <QApplication>

namespace kvn::test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "kvn_widgets_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing Qt down among the other static destructors at exit crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace kvn::test
