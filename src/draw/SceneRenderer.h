#pragma once
// One drawing of the toolpath for every output: the window paints it on screen, and the
// same function draws the SVG and PNG files, so all three show the same picture.
#include <QColor>
#include <QRectF>
#include <atomic>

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
// The same in two layers: the base (table, panel, cuts, holes, in the colours of what is done)
// which may be drawn once into a picture, in any thread, and stops early, answering false,
// when `cancel` turns true; and the overlay (the head, the legend and the overview) drawn over
// it on every repaint. The base reads neither the scene's head nor, when doneLine is given
// (>= 0), its done line, so that a worker may draw it while the window moves those.
bool RenderBase(QPainter& painter, const PreviewScene& scene, const ViewTransform& view,
                const QRectF& device, const std::atomic<bool>* cancel = nullptr, int doneLine = -1);
void RenderOverlay(QPainter& painter, const PreviewScene& scene, const ViewTransform& view,
                   const QRectF& device, bool legend = true);

} // namespace kvn
