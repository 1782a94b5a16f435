#pragma once
// One drawing of the toolpath for every output: the window paints it on screen, and the
// same function draws the SVG and PNG files, so all three show the same picture.
#include <QColor>
#include <QRectF>

#include "draw/ViewTransform.h"
#include "toolpath/PreviewScene.h"

class QPainter;

namespace kvn {

// The colour of a tool in this scene: tools take the colours of one palette in the order of
// their numbers, so that neighbouring tools of one program differ.
QColor ToolColour(const PreviewScene& scene, int tool);
// What the done part of a running entry is drawn in.
inline QColor DoneColour() {
    return QColor(110, 110, 110);
}
inline QColor HeadColour() {
    return QColor(220, 0, 0);
}

// Draws the scene into the device rectangle through the view; the legend sits in its top
// right corner.
void RenderScene(QPainter& painter, const PreviewScene& scene, const ViewTransform& view,
                 const QRectF& device, bool legend = true);

} // namespace kvn
