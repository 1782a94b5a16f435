// Groove saw cuts (G85 along X, G86 along Y) and the start of a routed contour (G88), with
// substitute tools and the swap of a router for its mirror router on mirrored fields.
#include <utility>

#include "compiler/StatementCompiler.h"
#include "compiler/ToolWord.h"
#include "language/Words.h"
#include "log/CompileStatusLog.h"
#include "util/Numbers.h"

namespace kvn {

namespace {

std::string ToolText(int n) {
    return NumText(static_cast<double>(n));
}

} // namespace

// ReadModalWords resets altMirrorMode_ to -1 on every statement. Unless a slash mirror word set
// it, it starts equal to mirrorMode_, so the swap below then changes nothing.
void StatementCompiler::GrooveSaw(bool alongX) {
    if (altMirrorMode_ < 0) altMirrorMode_ = mirrorMode_;
    absolute_ = true;
    ToolWord word = StatementToolWord();
    // Tool 0 means the T word was absent, or named a tool that CheckToolWord rejected. The first
    // groove saw from index 1 with a positive GrooveX (or GrooveY, for a Y cut) is read as if the
    // statement said "Tn", which brings its mask words too.
    if (word.tool == 0) {
        for (size_t n = 1; n < machine_.tools.size(); ++n) {
            const ToolRec& t = machine_.tools[n];
            if (t.ToolKind == kGrooveSaw && (alongX ? t.GrooveX() : t.GrooveY()) > 0) {
                log_.Write("   Using Saw Tool #" + ToolText(static_cast<int>(n)));
                std::string substitute = "T" + std::to_string(n);
                word = ReadToolWord(substitute, machine_.tools, log_);
                break;
            }
        }
    }
    // currentTool_ is set before the type check, so a rejected tool still becomes current.
    currentTool_ = word.tool;
    if (Tool(word.tool).ToolKind != kGrooveSaw) {
        log_.Write("   WARNING: Tool #" + ToolText(word.tool) + " is incorrect type for Saw.");
        return;
    }
    // sawQ_ lasts across statements, so a saw statement without Q cuts to the previous end.
    if (HasWord('Q')) sawQ_ = Word('Q');
    if (alongX && fieldMirrored_) {
        // On a mirrored field the cut runs the other way: its start and end change places.
        std::swap(curX_, sawQ_);
        // On a mirrored field, an X cut makes a slash mirror mode of this statement current.
        std::swap(mirrorMode_, altMirrorMode_);
    }
    // GrvVel index 0 serves X cuts and index 1 serves Y cuts. An F word overrides it, scaled by
    // 0.0254 in inch mode. A zero feed leaves the previous feedText_ in place.
    feed_ = machine_.limits.GrvVel[alongX ? 0 : 1];
    if (HasWord('F')) feed_ = Word('F') * (inchMode_ ? 0.0254 : 1.0);
    if (feed_ > 0) feedText_ = "F" + NumTextTrim(feed_);
    out_ += (alongX ? "G85" : "G86") + ClearanceWord(word.tool) +
            PlacePoint(curX_, curY_, curZ_, word.tool) + SawEnd(alongX, sawQ_, word.tool) +
            feedText_ + word.text;
}

void StatementCompiler::RouterStart() {
    // routerFace_ refers to the session's value, so this face outlives the compilation.
    routerFace_ = Face();
    const int required = IsEdgeAtY(routerFace_)   ? kHorizontalRouterY
                         : IsEdgeAtX(routerFace_) ? kHorizontalRouterX
                                                  : kVerticalRouter;
    ToolWord word = StatementToolWord();
    // Unlike GrooveSaw there is no machine default: without F the last feed_ is used, and a feed
    // of 0 writes no F word.
    if (HasWord('F')) feed_ = Word('F') * (inchMode_ ? 0.0254 : 1.0);
    feedText_ = feed_ > 0 ? "F" + NumTextTrim(feed_) : std::string();
    if (HasWord('S')) {
        speed_ = Word('S');
        // An S above 25 is floored and divided by 1000: S18500.7 gives 18.5, while S20 stays 20.
        // With no S, or S at 0 or below, the previous speedText_ is kept.
        if (speed_ > 25) speed_ = static_cast<double>(IntFloor(speed_)) / 1000;
        if (speed_ > 0) speedText_ = "S" + NumTextTrim(speed_);
    }
    if (word.tool == 0) {
        for (size_t n = 1; n < machine_.tools.size(); ++n) {
            if (machine_.tools[n].ToolKind == required) {
                log_.Write("   Substituting Router Tool #" + ToolText(static_cast<int>(n)));
                std::string substitute = "T" + std::to_string(n);
                word = ReadToolWord(substitute, machine_.tools, log_);
                break;
            }
        }
    }
    // The swap runs after substitution, so a substituted router can be swapped too. It needs a
    // mirrored field, a positive MirrorTool and the value 16 set in the header F flags.
    // ReadToolWord replaces the mask words with those of the mirror tool alone.
    const double mirror = Tool(word.tool).MirrorTool();
    if (fieldMirrored_ && mirror > 0 && (headerFlags_ & 16) != 0) {
        log_.Write("   Router Swap for Mirror:     #" + NumText(mirror) + "  for  #" +
                   ToolText(word.tool));
        std::string substitute = "T" + std::to_string(IntFloor(mirror));
        word = ReadToolWord(substitute, machine_.tools, log_);
    }
    currentTool_ = word.tool;
    // The check applies to the tool after the swap, so a mirror router must be of the required
    // kind.
    if (Tool(word.tool).ToolKind != required) {
        log_.Write("   WARNING: Tool #" + ToolText(word.tool) + " is incorrect type for Router.");
        return;
    }
    const ToolRec& t = Tool(word.tool);
    const std::string point = PlacePoint(curX_, curY_, curZ_, word.tool);
    // With no R word, R is half the tool diameter. For example, diameter 10, arcSwap_ false and
    // compensation 2 give "R-5"; compensation 0 writes no R word.
    double radius = Word('R');
    if (radius == 0) radius = t.Diameter / 2;
    if (arcSwap_) radius = -radius;
    std::string comp;
    if (compWord_ == 1)
        comp = "R" + NumTextTrim(radius);
    else if (compWord_ == 2)
        comp = "R" + NumTextTrim(-radius);
    const std::string tail = comp + feedText_ + speedText_ + word.text;
    // Y-edge starts write the Y position as P. X-edge starts write X as P, and a mirrored field
    // exchanges G88.3 and G88.4. Any other face gets plain G88.
    switch (routerFace_) {
    case kEdgeY0:
    case kEdgeYW:
        out_ += (routerFace_ == kEdgeY0 ? "G88.1" : "G88.2") + ClearanceWord(word.tool) + point +
                "P" + NumTextTrim(curY_) + tail;
        break;
    case kEdgeX0:
    case kEdgeXL:
        out_ += ((routerFace_ == kEdgeX0) != fieldMirrored_ ? "G88.3" : "G88.4") +
                ClearanceWord(word.tool) + point + "P" + NumTextTrim(curX_) + tail;
        break;
    default:
        out_ += "G88" + ClearanceWord(word.tool) + point + tail;
        break;
    }
    // The contour start is kept in prevX_ and prevY_, and feedText_ is emptied once written here.
    prevX_ = curX_;
    prevY_ = curY_;
    feedText_.clear();
}

} // namespace kvn
