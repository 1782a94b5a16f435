#pragma once
// The faces of a panel as the P word numbers them: the top and the four edges.
namespace kvn {

enum PanelFace : int {
    kFaceNone = 0, // no P word yet: read as the top face
    kEdgeY0 = 1,   // the edge at Y = 0
    kEdgeYW = 2,   // the edge at Y = W
    kEdgeX0 = 3,   // the edge at X = 0
    kEdgeXL = 4,   // the edge at X = L
    kTopFace = 5,
};

// The edges at Y = 0 and Y = W (horizontal work along Y), and those at X = 0 and X = L.
inline bool IsEdgeAtY(int face) {
    return face == kEdgeY0 || face == kEdgeYW;
}
inline bool IsEdgeAtX(int face) {
    return face == kEdgeX0 || face == kEdgeXL;
}

} // namespace kvn
