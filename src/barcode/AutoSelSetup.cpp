/*
 * Keeps the barcode auto selection settings of the Barcode INI section: six field codes with their
 * check flags, and four trigger records, a mirror and a non-mirror one for each of the program
 * name and comment sources. Load reads them all. SetAutoSel then copies the record of the current
 * source and product into the live alignment, scroll position and trigger, and PlaceText lays the
 * trigger into a fixed-width display. The click handlers change one input and lay the display out
 * again. Save first copies the live values back into the current record through GetAutoSel.
 * MirrorTriggered tests a program name or description against the trigger where the display places
 * it.
 */
#include "barcode/AutoSelSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/Config.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

constexpr const char* kSection = "Barcode";
constexpr const char* kBoxNames[kFieldBoxes] = {"SFN", "SFM", "SFS", "SFA", "SFT", "SFR"};
// Key prefixes of the four trigger records, in TriggerSlot order.
constexpr const char* kSlotKeys[4] = {"PNameMirror", "PNameNandM", "CommentMirror", "CommentNandM"};

// Numbers in the configuration are 16-bit integers.
int Int16Of(const std::string& text) {
    // Rounded, then clamped to 16 bits: "40000" gives 32767 and "-1.6" gives -2.
    const double v = std::round(LeadNum(text));
    return static_cast<int>(std::clamp(v, -32768.0, 32767.0));
}

void WriteNum(const std::string& key, int value) {
    WriteIni(kSection, key, NumText(double(value)));
}

} // namespace

// A box outside 0 to kFieldBoxes - 1 gives an empty name instead of a read past kBoxNames.
const char* FieldBoxName(int box) {
    return box >= 0 && box < kFieldBoxes ? kBoxNames[box] : "";
}

AutoSelSetup::AutoSelSetup() {
    codes = {"N", "M", "S", "A", "T", "R"}; // design texts
}

void AutoSelSetup::EnsureLoaded() {
    if (!loaded_) Load();
}

void AutoSelSetup::Load() {
    loaded_ = true;
    for (int b = 0; b < kFieldBoxes; ++b) {
        // Codes are cut to three characters. Only boxes from BoxS on read a check flag; the boxes
        // before it keep their checks as they are.
        codes[b] = ReadIni(kSection, std::string("FieldCode_") + kBoxNames[b]).substr(0, 3);
        if (b >= BoxS)
            checks[b] = LeadNum(ReadIni(kSection, std::string("FieldFlag_") + kBoxNames[b])) != 0;
    }
    const int pnameSel = Int16Of(ReadIni(kSection, "PNameMSel"));
    const int commentSel = Int16Of(ReadIni(kSection, "CommentMSel"));
    records[PNameMirror].Selected = pnameSel;
    // The non-mirror record holds the bitwise complement of the stored value: 0 gives -1, 1 gives
    // -2 and -1 gives 0.
    records[PNameNandM].Selected = static_cast<std::int16_t>(~pnameSel);
    records[CommentMirror].Selected = commentSel;
    records[CommentNandM].Selected = static_cast<std::int16_t>(~commentSel);

    // Any value other than 1, 2 or 3 leaves source and mirrorSel as they were.
    switch (Int16Of(ReadIni(kSection, "AutoSelSetting"))) {
    case 1:
        source = MirrorSource::ProgramName;
        mirrorSel = records[PNameMirror].Selected != 0;
        break;
    case 2:
        source = MirrorSource::Comment;
        mirrorSel = records[CommentMirror].Selected != 0;
        break;
    case 3:
        source = MirrorSource::Barcode;
        break;
    default:
        break; // the design selection stays
    }

    for (int s = 0; s < 4; ++s) {
        const std::string k = kSlotKeys[s];
        // Keys are the slot prefix plus a suffix, for example "PNameMirrorLR".
        records[s].LeftAligned = Int16Of(ReadIni(kSection, k + "LR"));
        records[s].Position = Int16Of(ReadIni(kSection, k + "CPos"));
        records[s].Text = ReadIni(kSection, k + "Text");
    }
    // SetAutoSel returns early for the barcode source, so the PlaceText after it is still needed
    // to turn the trigger off.
    SetAutoSel();
    PlaceText();
}

void AutoSelSetup::Save() {
    for (int b = 0; b < kFieldBoxes; ++b) {
        WriteIni(kSection, std::string("FieldCode_") + kBoxNames[b], Upper(codes[b]));
        // Boxes before BoxS are always saved with flag 1.
        WriteNum(std::string("FieldFlag_") + kBoxNames[b], b < BoxS || checks[b] ? 1 : 0);
    }
    // Must come before the records are written, so that the current slot carries the live
    // alignment, position and trigger.
    GetAutoSel();
    WriteNum("AutoSelSetting", static_cast<int>(source));
    for (int s = 0; s < 4; ++s) {
        const std::string k = kSlotKeys[s];
        WriteNum(k + "LR", records[s].LeftAligned);
        WriteNum(k + "CPos", records[s].Position);
        WriteIni(kSection, k + "Text", records[s].Text);
    }
    // Only the mirror values are stored; Load rebuilds the non-mirror ones as their complements.
    WriteNum("PNameMSel", records[PNameMirror].Selected);
    WriteNum("CommentMSel", records[CommentMirror].Selected);
}

// The barcode source, like any other, gives -1, and GetAutoSel and SetAutoSel then do nothing.
int AutoSelSetup::CurrentSlot() const {
    switch (source) {
    case MirrorSource::ProgramName:
        return mirrorSel ? PNameMirror : PNameNandM;
    case MirrorSource::Comment:
        return mirrorSel ? CommentMirror : CommentNandM;
    default:
        return -1;
    }
}

void AutoSelSetup::GetAutoSel() {
    const int slot = CurrentSlot();
    if (slot < 0) return;
    TriggerRec& r = records[slot];
    r.LeftAligned = alignLeft ? -1 : 0;
    r.Position = scrollPos_;
    r.Text = trigger;
    r.Selected = 1;
    // The other product of the same source is no longer the one in use.
    records[slot ^ 1].Selected = 0;
}

void AutoSelSetup::SetAutoSel() {
    const int slot = CurrentSlot();
    if (slot < 0) return;
    TriggerRec& r = records[slot];
    // Two option assignments in a row: left when LeftAligned is not 0, then right when it
    // is not -1; so only -1 ends on the left.
    alignLeft = r.LeftAligned == -1;
    // The stored position is clamped to 1 through scrollMax_ in the record itself. SetTrigger then
    // runs PlaceText, which works out scrollMax_ again for the new trigger length.
    if (r.Position < 1) r.Position = 1;
    if (r.Position > scrollMax_) r.Position = scrollMax_;
    SetScrollPos(r.Position);
    SetTrigger(r.Text);
}

void AutoSelSetup::SetScrollPos(int pos) {
    // The bounds are sorted because scrollMax_ falls below scrollMin_ when the trigger is longer
    // than the display, and std::clamp needs lo no greater than hi.
    const int lo = std::min(scrollMin_, scrollMax_), hi = std::max(scrollMin_, scrollMax_);
    scrollPos_ = std::clamp(pos, lo, hi);
}

void AutoSelSetup::PlaceText() {
    if (source == MirrorSource::Barcode) {
        triggerEnabled_ = false;
        return;
    }
    triggerEnabled_ = true;
    const int width = source == MirrorSource::ProgramName ? 12 : 25;
    const int length = static_cast<int>(trigger.size());
    // With width 12 and trigger "AB", scrollMax_ is 11, and position 11 puts the B in column 12.
    scrollMax_ = width + 1 - length; // the trigger fits in the display
    SetScrollPos(scrollPos_);
    display_.assign(static_cast<size_t>(width), '?');
    for (int i = 0; i < length; ++i) {
        const int at = scrollPos_ - 1 + i;
        if (at >= 0 && at < width)
            display_[static_cast<size_t>(at)] = trigger[static_cast<size_t>(i)];
    }
    posDispLeft_ = std::to_string(scrollPos_) + " From Left";
    // Counts from the right edge: with scrollMax_ 11 and position 3, this shows "9 From Right".
    posDispRight_ = std::to_string(scrollMax_ - scrollPos_ + 1) + " From Right";
}

int AutoSelSetup::MirrorTriggered(const std::string& program,
                                  const std::string& description) const {
    std::string value;
    if (source == MirrorSource::ProgramName)
        value = program;
    else if (source == MirrorSource::Comment)
        value = description;
    else
        return 0;
    value = Upper(Trim(value));
    const std::string t = Upper(trigger);
    const int L = static_cast<int>(t.size());
    const int b = static_cast<int>(value.size());
    // Gives 0 for an empty trigger or a value shorter than it, and 0 above for the barcode source;
    // the comparison ignores case and the value's outer blanks.
    if (L == 0 || b < L) return 0;

    auto matchAt = [&](int start) { // 1-based
        return start >= 1 && start + L - 1 <= b &&
               value.compare(static_cast<size_t>(start - 1), static_cast<size_t>(L), t) == 0;
    };
    bool match = false;
    if (alignLeft) {
        match = matchAt(scrollPos_);
    } else {
        const int R = scrollMax_ - scrollPos_ + 1;
        // The trigger ends R - 1 characters before the value's end, as the display shows it.
        if (R < b) match = matchAt(b - R - L + 2);
    }
    // A trigger starting with '*' matches any value at least as long as the trigger.
    if (t[0] == '*') match = true;
    if (!match) return 0;
    // 1 when the mirror product is selected, -1 for the other product.
    return mirrorSel ? 1 : -1;
}

void AutoSelSetup::ClickSource(MirrorSource s) {
    source = s;
    // Loads the stored alignment, position and text of the new slot into the live fields.
    SetAutoSel();
    PlaceText();
}

void AutoSelSetup::ClickProduct(bool mirror) {
    mirrorSel = mirror;
    SetAutoSel();
    PlaceText();
}

void AutoSelSetup::SetTrigger(const std::string& text) {
    trigger = text;
    PlaceText();
}

void AutoSelSetup::ScrollTo(int pos) {
    SetScrollPos(pos);
    PlaceText();
}

void AutoSelSetup::ClickAlign(bool left) {
    alignLeft = left;
    PlaceText();
}

// Only the boxes from BoxS on, the same ones whose flags Load reads.
void AutoSelSetup::SetAll() {
    for (int b = BoxS; b < kFieldBoxes; ++b)
        checks[b] = true;
}

void AutoSelSetup::ClearAll() {
    for (int b = BoxS; b < kFieldBoxes; ++b)
        checks[b] = false;
}

} // namespace kvn
