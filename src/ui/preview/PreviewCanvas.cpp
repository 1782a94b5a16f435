/*
 * Shows a PreviewScene with panning, zooming and hover text. A scene with fewer than kWorkerItems
 * items is rendered directly on each paint. A larger scene is drawn by a one-thread worker into a
 * Picture; paint shows that picture, scaled if the view has moved, requests a newer one, then
 * draws the overlay on top. generation_ discards results from a replaced scene, version_ marks
 * added paths, and cancel_ stops the worker before the scene changes. Run-state repaints are held
 * to one per kRunRepaintMs.
 */
#include "ui/preview/PreviewCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "draw/SceneRenderer.h"

namespace kvn {

namespace {
// Device pixels, converted to world units at each hit test.
constexpr double kPickPixels = 6; // how near the pointer must come to an item to name it

// Holes, edges and every path point each count as one item.
size_t ItemsOf(const PreviewScene& s) {
    size_t n = s.holes.size() + s.edges.size();
    for (const auto& p : s.paths)
        n += p.points.size();
    return n;
}
} // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent)
    : QWidget(parent), scene_(std::make_shared<PreviewScene>()) {
    setObjectName("previewCanvas");
    setMouseTracking(true);
    setMinimumSize(320, 200);
    setFocusPolicy(Qt::WheelFocus);
    // One thread, so at most one picture job runs at a time, and drawing_ guards the same rule.
    worker_.setMaxThreadCount(1);
    runRepaint_.setSingleShot(true);
    doneRedraw_.setSingleShot(true);
    connect(&doneRedraw_, &QTimer::timeout, this, [this] { update(); });
    connect(&runRepaint_, &QTimer::timeout, this, [this] {
        lastRunRepaint_.restart();
        update();
    });
}

PreviewCanvas::~PreviewCanvas() {
    // The worker draws from the scene and reports to this canvas: it ends first.
    cancel_ = true;
    worker_.waitForDone();
}

void PreviewCanvas::SetScene(PreviewScene scene) {
    // The running job sees cancel_ through RenderBase and is waited for before the scene is
    // replaced.
    cancel_ = true;
    worker_.waitForDone();
    cancel_ = false;
    drawing_ = false;
    // A new generation makes any queued PictureDrawn from the old job return early.
    ++generation_;
    picture_ = {};
    // large_ is decided afresh for each new scene, while AddPaths can only turn it on.
    large_ = ItemsOf(scene) >= kWorkerItems;
    scene_ = std::make_shared<PreviewScene>(std::move(scene));
    Fit();
}

void PreviewCanvas::SetRunState(int doneLine, std::optional<ScenePoint> head) {
    PreviewScene& s = *scene_;
    // A state equal to the present one returns without a repaint.
    if (s.doneLine == doneLine && s.head.has_value() == head.has_value() &&
        (!head || (s.head->x == head->x && s.head->y == head->y)))
        return;
    s.doneLine = doneLine;
    s.head = head;
    // However often the state comes, the window repaints at most every kRunRepaintMs.
    if (runRepaint_.isActive()) return;
    // With no earlier repaint the full interval counts as elapsed, so the first change repaints at
    // once. If the last repaint was a third of the interval ago, the timer fires after the
    // remaining two thirds.
    const qint64 since = lastRunRepaint_.isValid() ? lastRunRepaint_.elapsed() : kRunRepaintMs;
    if (since >= kRunRepaintMs) {
        lastRunRepaint_.restart();
        update();
    } else {
        runRepaint_.start(static_cast<int>(kRunRepaintMs - since));
    }
}

void PreviewCanvas::AddPaths(std::vector<ScenePath> paths) {
    if (paths.empty()) return;
    // The worker reads the scene: it ends before the scene changes.
    cancel_ = true;
    worker_.waitForDone();
    cancel_ = false;
    if (drawing_) {
        drawing_ = false;
        ++generation_; // what it drew is of the scene before
    }
    // A new version makes the present picture out of date.
    ++version_;
    auto& all = scene_->paths;
    // New paths go in front of the existing ones.
    all.insert(all.begin(), std::make_move_iterator(paths.begin()),
               std::make_move_iterator(paths.end()));
    large_ = large_ || ItemsOf(*scene_) >= kWorkerItems;
    update();
}

void PreviewCanvas::Fit() {
    const SceneRect b = scene_->Bounds();
    // The scene's bounds are fitted to the widget, and fitted_ keeps refitting on each resize
    // until the user pans or zooms.
    view_.Fit(QRectF(b.left, b.top, b.Width(), b.Height()), QSizeF(size()));
    fitted_ = true;
    ViewChanged();
}

void PreviewCanvas::ViewChanged() {
    update();
}

QString PreviewCanvas::TextAt(const QPointF& device) const {
    const QPointF w = view_.ToWorld(device);
    // The pick distance is converted from pixels to world units by dividing by the view scale.
    const auto hit = HitTest(*scene_, {w.x(), w.y()}, kPickPixels / view_.Scale());
    if (!hit) return {};
    return QString::fromLatin1(DescribeHit(*scene_, *hit).c_str());
}

bool PreviewCanvas::SameView(const Picture& p) const {
    // A picture fits the view when its size, its scale and the device position of the world origin
    // all match.
    return !p.image.isNull() && p.image.size() == size() && p.scale == view_.Scale() &&
           p.origin == view_.ToDevice(QPointF(0, 0));
}

bool PreviewCanvas::PictureCurrent() const {
    // A small scene is painted directly, so it always counts as current.
    return !large_ || (SameView(picture_) && picture_.doneLine == scene_->doneLine &&
                       picture_.version == version_);
}

void PreviewCanvas::RequestPicture() {
    // No second job while one runs, and no job for an empty widget.
    if (drawing_ || size().isEmpty()) return;
    drawing_ = true;
    Picture job;
    job.scale = view_.Scale();
    job.origin = view_.ToDevice(QPointF(0, 0));
    job.doneLine = scene_->doneLine;
    job.version = version_;
    const QSize at = size();
    const ViewTransform view = view_;
    const quint64 generation = generation_;
    // The lambda holds its own shared pointer to the scene, so a SetScene meanwhile does not free
    // what the worker reads.
    worker_.start([this, job, at, view, generation, scene = scene_]() mutable {
        job.image = QImage(at, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&job.image);
        const bool whole = RenderBase(painter, *scene, view, QRectF(QPointF(0, 0), QSizeF(at)),
                                      &cancel_, job.doneLine);
        painter.end();
        QMetaObject::invokeMethod(
            this,
            [this, job = std::move(job), generation, whole]() mutable {
                // The result is sent back to the GUI thread through a queued call.
                PictureDrawn(std::move(job), generation, whole);
            },
            Qt::QueuedConnection);
    });
}

void PreviewCanvas::PictureDrawn(Picture picture, quint64 generation, bool whole) {
    if (generation != generation_) return; // a job of a scene no longer shown
    drawing_ = false;
    // A picture that was not drawn whole is not kept, but drawing_ is cleared so another can be
    // requested.
    if (whole) picture_ = std::move(picture);
    pictureAt_.restart();
    update();
    // pictureReady is emitted only once the picture matches the view, the done line and the
    // version.
    if (PictureCurrent()) emit pictureReady();
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    ++repaints_;
    QPainter p(this);
    const QRectF device(rect());
    if (!large_) {
        RenderScene(p, *scene_, view_, device);
        return;
    }
    if (picture_.image.isNull()) {
        p.fillRect(device, Qt::white);
    } else if (SameView(picture_)) {
        p.drawImage(QPointF(0, 0), picture_.image);
    } else {
        // The last picture moved and scaled to the present view while the worker draws.
        p.fillRect(device, Qt::white);
        // A point drawn at d_old in the picture lies at k * d_old + shift now: from picture scale
        // 2 to view scale 4, k is 2, and shift lines up the two origins.
        const double k = view_.Scale() / picture_.scale;
        const QPointF shift = view_.ToDevice(QPointF(0, 0)) - picture_.origin * k;
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setTransform(QTransform(k, 0, 0, k, shift.x(), shift.y()));
        p.drawImage(QPointF(0, 0), picture_.image);
        p.restore();
    }
    if (!PictureCurrent()) {
        // Only the lines done changed: drawn anew after a pause, the marker meanwhile moves.
        const bool doneOnly = SameView(picture_) && picture_.version == version_;
        const qint64 since = pictureAt_.isValid() ? pictureAt_.elapsed() : kDoneRedrawMs;
        if (doneOnly && since < kDoneRedrawMs) {
            if (!doneRedraw_.isActive()) doneRedraw_.start(static_cast<int>(kDoneRedrawMs - since));
        } else {
            // While a job runs this returns at once; the update from PictureDrawn repaints and
            // checks again.
            RequestPicture();
        }
    }
    // The overlay is drawn over the picture on every paint of a large scene.
    RenderOverlay(p, *scene_, view_, device);
}

void PreviewCanvas::resizeEvent(QResizeEvent*) {
    if (fitted_) Fit();
}

void PreviewCanvas::wheelEvent(QWheelEvent* e) {
    // One wheel notch is 120, zooming by 1.25 forwards and by 0.8 backwards.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0) return;
    view_.ZoomAbout(e->position(), std::pow(1.25, steps));
    fitted_ = false;
    ViewChanged();
    e->accept();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = e->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) {
        view_.Pan(e->position() - dragFrom_);
        dragFrom_ = e->position();
        fitted_ = false;
        ViewChanged();
    }
    // Hover text is emitted on every move, and it is empty when no item is near.
    emit hoverChanged(TextAt(e->position()));
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
    }
}

void PreviewCanvas::mouseDoubleClickEvent(QMouseEvent*) {
    // Refitting sets fitted_ again, so later resizes keep the scene fitted.
    Fit();
}

} // namespace kvn
