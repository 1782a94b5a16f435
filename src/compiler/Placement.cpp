// The coordinate writers: a program point placed on the work field, mirrored, corrected by
// the tool's offsets and written as text.
#include "compiler/StatementCompiler.h"
#include "util/Numbers.h"
#include "util/Units.h"

namespace kvn {

namespace {

// Offset rows 2, 4, 6 and 8 add their X offset, and rows 3, 5, 7 and 9 subtract the point from it.
// Any other row leaves X alone, while its Y and Z offsets are always added.
bool AddsRow(int row) {
    return row == 2 || row == 4 || row == 6 || row == 8;
}
bool SubtractsRow(int row) {
    return row == 3 || row == 5 || row == 7 || row == 9;
}

} // namespace

std::string StatementCompiler::PlacePoint(double x, double y, double z, int tool) {
    std::string out;
    AppendPoint(out, x, y, z, tool);
    return out;
}

// In inch mode the point and the panel size are scaled to millimetres first, so every offset below
// is in millimetres.
void StatementCompiler::AppendPoint(std::string& out, double x, double y, double z, int tool) {
    const FieldOffsets& off = machine_.offsets;
    const ToolRec& t = Tool(tool);
    const bool horizontalRouter = IsHorizontalRouter(t.ToolKind);
    double L = L_, W = W_;
    if (inchMode_) {
        x *= kMmPerInch;
        y *= kMmPerInch;
        z *= kMmPerInch;
        L *= kMmPerInch;
        W *= kMmPerInch;
    }
    double px, py, pz;
    // Absolute placement applies, in order, the far-edge flip for a horizontal router, mirroring,
    // the row offset, the base row 1 offset, and minus the tool offset. For example, mirror mode 2
    // with L 600 and x 100 gives 500. Row 2 with an X offset of 10 gives 510, and a base X of 5
    // with a tool X offset of 3 gives 512.
    if (absolute_) {
        px = x;
        py = y;
        pz = z;
        if (horizontalRouter) {
            if (routerFace_ == kEdgeXL) px = L - x;
            if (routerFace_ == kEdgeYW) py = W - y;
        }
        if (mirrorMode_ == 1 || mirrorMode_ == 3) py = W - py;
        if (mirrorMode_ == 2 || mirrorMode_ == 3) px = L - px;
        if (AddsRow(offsetRow_))
            px = px + off.X(offsetRow_);
        else if (SubtractsRow(offsetRow_))
            px = off.X(offsetRow_) - px;
        py = py + off.Y(offsetRow_);
        pz = pz + off.Z(offsetRow_);
        px = px + off.X(1) - t.XOffset;
        py = py + off.Y(1) - t.YOffset;
    } else {
        // Incremental moves get no field offset, only the difference between the offsets of the
        // last point's tool and this tool.
        const ToolRec& last = Tool(lastPointTool_);
        px = x + last.XOffset - t.XOffset;
        py = y + last.YOffset - t.YOffset;
        pz = z;
    }
    pz = pz + off.Z(1) - (vars_['S'] + t.ZOffset);
    // A horizontal router is set off the edge by its length and the router size. On the X edges
    // the side flips with fieldMirrored_.
    if (horizontalRouter) {
        const double r = Box(machine_.horizontal.routerSize);
        switch (routerFace_) {
        case kEdgeY0:
            py -= t.LenMinusY() + r;
            break;
        case kEdgeYW:
            py += t.LenPlusY() + r;
            break;
        case kEdgeX0:
            px += fieldMirrored_ ? t.LenMinusX() + r : -(t.LenMinusX() + r);
            break;
        case kEdgeXL:
            px += fieldMirrored_ ? -(t.LenPlusX() + r) : t.LenPlusX() + r;
            break;
        default:
            break;
        }
    }
    // Remembered for the next incremental point.
    lastPointTool_ = tool;
    out += 'X';
    out += FormatCoord(px);
    out += 'Y';
    out += FormatCoord(py);
    out += 'Z';
    out += FormatCoord(pz);
}

// Gives one Q coordinate of a saw end, mirrored with altMirrorMode_. Each axis remembers its own
// last saw tool for incremental values.
std::string StatementCompiler::SawEnd(bool alongX, double q, int tool) {
    const FieldOffsets& off = machine_.offsets;
    double extent = alongX ? L_ : W_;
    if (inchMode_) {
        q *= kMmPerInch;
        extent *= kMmPerInch;
    }
    auto toolOffset = [&](int n) { return alongX ? Tool(n).XOffset : Tool(n).YOffset; };
    int& lastTool = alongX ? lastSawXTool_ : lastSawYTool_;
    const int mirrored = alongX ? 2 : 1; // or 3: both
    double pq;
    if (absolute_) {
        pq = (altMirrorMode_ == mirrored || altMirrorMode_ == 3) ? extent - q : q;
        if (!alongX)
            pq = pq + off.Y(offsetRow_);
        else if (AddsRow(offsetRow_))
            pq = pq + off.X(offsetRow_);
        else if (SubtractsRow(offsetRow_))
            pq = off.X(offsetRow_) - pq;
        pq = pq + (alongX ? off.X(1) : off.Y(1));
    } else {
        pq = q + toolOffset(lastTool);
    }
    pq -= toolOffset(tool);
    lastTool = tool;
    return "Q" + FormatCoord(pq);
}

std::string StatementCompiler::ClearanceWord(int tool) {
    const size_t slot = tool >= 0 && static_cast<size_t>(tool) < machine_.tools.size()
                            ? static_cast<size_t>(tool)
                            : 0;
    // The cache is resized before the reference is taken, since resizing moves the entries. Tools
    // outside the table share slot 0.
    if (clearance_.size() < machine_.tools.size()) clearance_.resize(machine_.tools.size());
    CachedClearance& c = clearance_[slot];
    // The cached word holds while S is unchanged.
    if (c.valid && c.thickness == vars_['S']) return c.text;
    const FieldOffsets& off = machine_.offsets;
    const ToolRec& t = Tool(tool);
    c.text = "U" + FormatCoord(off.Z(2) + off.Z(1) -
                               (vars_['S'] + t.ZOffset + Box(machine_.horizontal.toolClearance)));
    c.thickness = vars_['S'];
    c.valid = true;
    return c.text;
}

} // namespace kvn
