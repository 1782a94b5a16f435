#pragma once
// The toolpath picture as a file: SVG (Qt SVG) or PNG, fitted to the picture's size, drawn
// by the same function as the window. Needs a QGuiApplication (the offscreen platform will
// do) for the legend's font.
#include <QImage>
#include <QSize>

#include <string>

#include "draw/ViewTransform.h"
#include "toolpath/PreviewScene.h"

namespace kvn {

inline constexpr QSize kPictureSize(1600, 1000);

// The view that shows the whole scene in a picture of `size` pixels.
ViewTransform FittedView(const PreviewScene& scene, QSize size);
QImage RenderImage(const PreviewScene& scene, QSize size = kPictureSize);
// By the extension: ".svg" writes SVG, anything else PNG. False when the file could not be
// written (the message says why).
bool WritePicture(const PreviewScene& scene, const std::string& path, std::string& message,
                  QSize size = kPictureSize);

} // namespace kvn
