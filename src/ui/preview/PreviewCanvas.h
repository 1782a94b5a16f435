#pragma once
// The drawing area of the preview window: the toolpath picture through a view that the wheel
// zooms about the pointer, a drag pans and Fit resets; the item under the pointer is named
// through hoverChanged.
#include <QWidget>

#include "draw/ViewTransform.h"
#include "toolpath/PreviewScene.h"

namespace kvn {

class PreviewCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    // A new scene is shown fitted; SetRunState keeps the view the operator chose.
    void SetScene(PreviewScene scene);
    void SetRunState(int doneLine, std::optional<ScenePoint> head);
    const PreviewScene& Scene() const { return scene_; }
    const ViewTransform& View() const { return view_; }
    void Fit();
    // What the pointer at this device point names ("" for nothing).
    QString TextAt(const QPointF& device) const;

  signals:
    void hoverChanged(const QString& text);

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

  private:
    PreviewScene scene_;
    ViewTransform view_;
    bool fitted_ = false; // the view follows the size until the operator zooms or pans
    bool dragging_ = false;
    QPointF dragFrom_;
};

} // namespace kvn
