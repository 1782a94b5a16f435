#pragma once
// The preview window: the toolpath of one run-list entry, with Fit and the line under the
// pointer in a status line. What it shows comes from outside (SetScene, SetRunState); the
// window only draws and forwards nothing back.
#include <QWidget>

#include "toolpath/PreviewScene.h"

class QLabel;
class QPushButton;

namespace kvn {

class PreviewCanvas;

class PreviewWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    void SetScene(PreviewScene scene);
    void SetRunState(int doneLine, std::optional<ScenePoint> head);
    PreviewCanvas* Canvas() const { return canvas_; }

  signals:
    void visibilityChanged(bool shown);

  protected:
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

  private:
    PreviewCanvas* canvas_;
    QPushButton* fit_;
    QLabel* status_;
    QLabel* summary_;
};

} // namespace kvn
