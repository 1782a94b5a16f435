/*
 * Draws a preview scene into an image or a picture file, fitting the scene's bounds to the pixel
 * size. FittedView serves both RenderImage, which paints onto a white image, and WritePicture,
 * which chooses SVG or PNG by the file suffix. Output goes through a QSaveFile, and any failure
 * sets the message and cancels the write, so the target keeps its old content.
 */
#include "draw/PictureFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "draw/SceneRenderer.h"

namespace kvn {

ViewTransform FittedView(const PreviewScene& scene, QSize size) {
    const SceneRect b = scene.Bounds();
    ViewTransform view;
    view.Fit(QRectF(b.left, b.top, b.Width(), b.Height()), QSizeF(size));
    return view;
}

QImage RenderImage(const PreviewScene& scene, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderScene(painter, scene, FittedView(scene, size), QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool WritePicture(const PreviewScene& scene, const std::string& path, std::string& message,
                  QSize size) {
    const QString name = QString::fromLocal8Bit(path.c_str());
    // Written beside the target and renamed over it, so a reader never sees half a picture.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        message = "cannot write " + path + ": " + file.errorString().toStdString();
        return false;
    }
    if (QFileInfo(name).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // The view box equals the pixel size, so SVG units match the pixels FittedView fitted to.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QString::fromLatin1(scene.program.c_str()));
        svg.setDescription("Toolpath preview");
        QPainter painter;
        if (!painter.begin(&svg)) {
            message = "cannot draw the SVG picture";
            file.cancelWriting();
            return false;
        }
        RenderScene(painter, scene, FittedView(scene, size), QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
    } else if (!RenderImage(scene, size).save(&file, "PNG")) {
        message = "cannot encode " + path + " as PNG";
        file.cancelWriting();
        return false;
    }
    // Only commit replaces the target; if it fails, the old file stays.
    if (!file.commit()) {
        message = "cannot write " + path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace kvn
