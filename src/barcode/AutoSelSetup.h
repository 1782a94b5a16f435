#pragma once
// The settings of automatic field selection: the code of each machine field, which half
// fields may be chosen, and how the wish for a mirrored field is decided (by the bar code,
// or by a trigger text in the program name or the description). This is the state of the
// "Automatic Field Selection Setup" dialog; the dialog shows it and the label handling reads
// it, so a change made in the dialog takes effect at once.
#include <array>
#include <string>

namespace kvn {

enum class MirrorSource { ProgramName = 1, Comment = 2, Barcode = 3 };

// The six field code boxes, in the order of their keys.
enum FieldBox : int { BoxN = 0, BoxM, BoxS, BoxA, BoxT, BoxR };
inline constexpr int kFieldBoxes = 6;
// "SFN", "SFM", ... (the suffix of the configuration keys).
const char* FieldBoxName(int box);

struct TriggerRec {
    int Selected = 0;    // this product was the one last used with its source
    int LeftAligned = 0; // -1 counted from the left, 0 from the right
    int Position = 0;
    std::string Text;
};

// The four records: source x product.
enum TriggerSlot : int { PNameMirror = 0, PNameNandM, CommentMirror, CommentNandM };

class AutoSelSetup {
  public:
    AutoSelSetup();

    // Reads the settings once, the first time they are needed.
    void EnsureLoaded();
    bool Loaded() const { return loaded_; }
    void Load();
    // "OK": writes the settings.
    void Save();

    void GetAutoSel(); // controls -> record of the current selection
    void SetAutoSel(); // record of the current selection -> controls
    void PlaceText();  // enables the trigger controls and redraws the display

    // 0 no match, 1 match with "Mirror", -1 match with "Norm and Mirror". The program and
    // description cells are those of the run list's current row.
    int MirrorTriggered(const std::string& program, const std::string& description) const;

    // ---- The dialog's controls ----------------------------------------------------------
    std::array<std::string, kFieldBoxes> codes; // at most 3 characters each
    std::array<bool, kFieldBoxes> checks{};     // S, A, T, R only; N and M are always allowed
    MirrorSource source = MirrorSource::Barcode;
    bool mirrorSel = true; // "Mirror"; false is "Norm and Mirror"
    bool alignLeft = true; // OptAlnL; false is OptAlnR
    std::string trigger;   // MSpec
    std::array<TriggerRec, 4> records;

    int ScrollPos() const { return scrollPos_; }
    int ScrollMin() const { return scrollMin_; }
    int ScrollMax() const { return scrollMax_; }
    void SetScrollPos(int pos); // kept within the bar's range
    const std::string& Display() const { return display_; }
    bool TriggerEnabled() const { return triggerEnabled_; }
    const std::string& PosDispLeft() const { return posDispLeft_; }
    const std::string& PosDispRight() const { return posDispRight_; }
    bool PosDispLeftVisible() const { return alignLeft; }

    // ---- Events ---------------------------------------------------------------------------
    // A mouse press on one of the five options stores the trigger being edited; the click
    // that follows selects the option and loads its trigger.
    void PressOption() { GetAutoSel(); }
    void ClickSource(MirrorSource s);
    void ClickProduct(bool mirror);
    void SetTrigger(const std::string& text);
    void ScrollTo(int pos);
    void ClickAlign(bool left);
    void DoubleClickDisplay() { display_.clear(); }
    void SetAll();
    void ClearAll();
    // The record (TriggerSlot) the controls stand for; -1 with "Barcode".
    int CurrentSlot() const;

  private:
    bool loaded_ = false;
    int scrollPos_ = 1, scrollMin_ = 1, scrollMax_ = 25;
    std::string display_ = std::string(24, '?');
    bool triggerEnabled_ = false;
    std::string posDispLeft_, posDispRight_;
};

} // namespace kvn
