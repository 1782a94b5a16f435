/*
 * Stores one contour's records in a vector that the start record empties; records added after the
 * cursor reuse slots already there.
 */
#include "cutcomp/SegmentList.h"

namespace kvn {

void SegmentList::AddSegment(const SegmentRec& rec) {
    if (rec.Kind == kMoveContourStart) {
        list_.clear();
        list_.push_back(rec);
        cursor_ = 0;
        return;
    }
    // Writing at cursor + 1 overwrites an existing slot and leaves the records after it in place.
    const size_t at = static_cast<size_t>(cursor_ + 1);
    if (at < list_.size())
        list_[at] = rec;
    else
        list_.push_back(rec);
    cursor_ = static_cast<int>(at);
}

const SegmentRec* SegmentList::NextSegment(bool restart) {
    if (restart) cursor_ = -1;
    if (cursor_ + 1 >= static_cast<int>(list_.size())) return nullptr;
    ++cursor_;
    return &list_[static_cast<size_t>(cursor_)];
}

} // namespace kvn
