#pragma once
// The moves of one pending contour, collected by the pass and read back by the offset
// construction through a single cursor.
#include "cutcomp/Geometry.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kvn {

inline constexpr double kCentreNotGiven = -9999;

struct SegmentRec {
    std::int16_t Kind = kMoveStartLine; // a ContourMoveKind: start record, line or arc
    double Offset = 0;                  // the contour's signed offset
    double X = 0;                       // end point (start record: the start line's point)
    double Y = 0;
    double CentreX = 0; // absolute centre; kCentreNotGiven for an arc given by its radius
    double CentreY = 0;
    double Radius = 0;
    // The statement's own text. It points into the statement array of the running pass,
    // which stays untouched until the pass writes its result back.
    std::string_view Text;

    bool CentreGiven() const { return !(CentreX == kCentreNotGiven && CentreY == kCentreNotGiven); }
    PointXY End() const { return PointXY{X, Y}; }
};

class SegmentList {
  public:
    // A contour start record empties the list and becomes position 0; any other record goes after
    // the cursor. The cursor then stands on the new record.
    void AddSegment(const SegmentRec& rec);
    // Advances the cursor and returns its record; restart first puts the cursor before
    // position 0. Past the last record it returns nullptr.
    const SegmentRec* NextSegment(bool restart = false);
    // Position of the cursor (0 is the start record).
    int Cursor() const { return cursor_; }
    int Size() const { return static_cast<int>(list_.size()); }
    const SegmentRec& At(int i) const { return list_[static_cast<size_t>(i)]; }
    void Reserve(size_t n) { list_.reserve(n); }

  private:
    std::vector<SegmentRec> list_;
    int cursor_ = -1;
};

} // namespace kvn
