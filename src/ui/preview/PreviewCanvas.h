#pragma once
// The drawing area of the preview window: the toolpath picture through a view that the wheel
// zooms about the pointer, a drag pans and Fit resets; the item under the pointer is named
// through hoverChanged.
//
// A large program (a million pieces) takes longer to draw than a repaint may: its picture is
// drawn by a worker into an image, and until the image for the present view is ready the last
// one is shown moved and scaled to the view, so that zoom, pan and the head's marker never
// wait for it. Small programs are drawn on every repaint as they are.
#include <QElapsedTimer>
#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>

#include "draw/ViewTransform.h"
#include "toolpath/PreviewScene.h"

namespace kvn {

class PreviewCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewCanvas(QWidget* parent = nullptr);
    ~PreviewCanvas() override;

    // A new scene is shown fitted; SetRunState keeps the view the operator chose. The run
    // state repaints at most once every kRunRepaintMs.
    void SetScene(PreviewScene scene);
    void SetRunState(int doneLine, std::optional<ScenePoint> head);
    // Paths that arrive later (the contours as programmed), drawn under the tool paths.
    void AddPaths(std::vector<ScenePath> paths);
    const PreviewScene& Scene() const { return *scene_; }
    const ViewTransform& View() const { return view_; }
    void Fit();
    // What the pointer at this device point names ("" for nothing).
    QString TextAt(const QPointF& device) const;

    // Pieces and holes from which on the picture is drawn by the worker.
    static constexpr size_t kWorkerItems = 20000;
    static constexpr int kRunRepaintMs = 50;
    // A large picture is drawn anew for the lines done at most this often (the head's marker
    // follows at the repaint rate): the worker must not keep a core busy through a run.
    static constexpr int kDoneRedrawMs = 1000;
    // The picture for the present view and run state is drawn (always for small programs).
    bool PictureCurrent() const;
    int Repaints() const { return repaints_; }

  signals:
    void hoverChanged(const QString& text);
    void pictureReady();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

  private:
    struct Picture {
        QImage image;
        double scale = 0;
        QPointF origin; // where the world's origin lies on the device
        int doneLine = 0;
        int version = 0; // of the scene's paths
    };
    void ViewChanged();
    void RequestPicture();
    void PictureDrawn(Picture picture, quint64 generation, bool whole);
    bool SameView(const Picture& p) const;

    std::shared_ptr<PreviewScene> scene_;
    ViewTransform view_;
    bool fitted_ = false; // the view follows the size until the operator zooms or pans
    bool dragging_ = false;
    QPointF dragFrom_;

    bool large_ = false; // drawn by the worker
    Picture picture_;
    bool drawing_ = false;
    quint64 generation_ = 0; // a new scene makes pictures of the old one stale
    int version_ = 0;        // paths added make the picture stale
    std::atomic<bool> cancel_{false};
    QThreadPool worker_;

    QElapsedTimer pictureAt_; // when the last picture was drawn
    QTimer doneRedraw_;
    QElapsedTimer lastRunRepaint_;
    QTimer runRepaint_;
    int repaints_ = 0;
};

} // namespace kvn
