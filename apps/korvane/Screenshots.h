#pragma once
// Developer option: a PNG of every tab, page and dialog of the station, for review.
#include <QString>

namespace kvn {
class MainWindow;
void TakeScreenshots(MainWindow& window, const QString& dir);
} // namespace kvn
