/*
 * Lays out the preview window around a PreviewCanvas: a top bar with the Fit button and the
 * scene's notes, then the canvas, then a status line showing the canvas's hover text or the usage
 * hint. SetScene sets the title and notes before it hands the scene to the canvas, and SetRunState
 * passes straight through to it. Home fits the view and Escape closes the window. Showing and
 * hiding the window emit visibilityChanged, which PreviewOpener wires to the session's
 * SetFollowing.
 */
#include "ui/preview/PreviewWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/preview/PreviewCanvas.h"

namespace kvn {

namespace {
const char* kHint = "Wheel: zoom   Drag: pan   Double click or Home: fit";
}

// Qt::Window makes this a top-level window while it keeps its parent, so Qt deletes it with the
// parent's tree.
PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("previewWindow");
    setWindowTitle("Preview");
    resize(1000, 680);
    canvas_ = new PreviewCanvas(this);
    fit_ = new QPushButton("Fit (Home)", this);
    fit_->setObjectName("previewFit");
    // A click on Fit leaves the keyboard focus where it was.
    fit_->setFocusPolicy(Qt::NoFocus);
    summary_ = new QLabel(this);
    summary_->setObjectName("previewSummary");
    status_ = new QLabel(kHint, this);
    status_->setObjectName("previewStatus");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setMinimumWidth(200);

    auto* bar = new QHBoxLayout;
    bar->addWidget(fit_);
    bar->addWidget(summary_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(canvas_, 1);
    layout->addWidget(status_);

    connect(fit_, &QPushButton::clicked, canvas_, &PreviewCanvas::Fit);
    // The canvas sends an empty text when nothing is under the pointer, and the hint comes back
    // then.
    connect(canvas_, &PreviewCanvas::hoverChanged, this,
            [this](const QString& text) { status_->setText(text.isEmpty() ? kHint : text); });
}

void PreviewWindow::SetScene(PreviewScene scene) {
    QString title = "Preview: " + QString::fromLatin1(scene.program.c_str());
    if (!scene.fieldCode.empty()) title += " on " + QString::fromLatin1(scene.fieldCode.c_str());
    setWindowTitle(title);
    QStringList notes;
    for (const auto& n : scene.notes)
        notes << QString::fromLatin1(n.c_str());
    summary_->setText(notes.join("   "));
    canvas_->SetScene(std::move(scene));
    status_->setText(kHint);
}

void PreviewWindow::SetRunState(int doneLine, std::optional<ScenePoint> head) {
    canvas_->SetRunState(doneLine, head);
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Home:
        canvas_->Fit();
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(e);
        // Other keys go to QWidget unaccepted, so they can still reach the parent.
        return;
    }
    e->accept();
}

} // namespace kvn

namespace kvn {

void PreviewWindow::showEvent(QShowEvent*) {
    emit visibilityChanged(true);
}
void PreviewWindow::hideEvent(QHideEvent*) {
    emit visibilityChanged(false);
}

} // namespace kvn
