#pragma once
// What a complete label means and what it does: commands (start, stop, clear), field
// cards, multi-part percent labels and caret labels that name a program (or carry it
// whole), and the run-list entries they end in, with the field chosen automatically where
// the label leaves it open.
#include <string>

#include "barcode/AutoSelSetup.h"

namespace kvn {

class BarcodeHost;

// What the next bar-code poll does; only Start and Stop press a button.
enum class PendingAction { None = 0, Start = 1, Stop = 2, End = 3, Cleared = 4 };

// The data of the label being built; a field a label does not give keeps its earlier value.
struct LabelRecord {
    std::string Name, FieldCode, X, Y, Z, V, A, B, C, D, E, F, G, I;
};

// A program name from a label that may become a file name in the program directory: not
// empty, not ".", no separator of either kind, no "..", no drive part, no control character.
bool SafeProgramName(const std::string& name);

class LabelHandler {
  public:
    LabelHandler(BarcodeHost& host, AutoSelSetup& autoSel);

    void ReadCaretLabel(std::string text);
    void ReadPercentLabel(const std::string& text);
    void CompleteLabel();
    std::string ChooseField(int mode, double x, double y);
    // false when the run list is full (nothing was added).
    bool AddLabelEntry(const LabelRecord& record, const std::string& code);
    int LastFilledRow() const;
    // The next token of text; an empty text resets the reading.
    std::string LabelToken(const std::string& text);

    bool autoStart = false; // the "Auto Start" box

    PendingAction Pending() const { return pending_; }
    void SetPending(PendingAction a) { pending_ = a; }
    const LabelRecord& Record() const { return record_; }
    const std::string& FieldOverride() const { return fieldOverride_; }
    const std::string& SectionsSeen() const { return sectionsSeen_; }
    int MirrorState() const { return mirrorState_; }

  private:
    void FillMissingSizes();
    // Takes a label's row out of the run list again, and tells the operator why.
    void DropRow(int row);
    void Refuse(const std::string& name, const std::string& why);
    // Pumps events until done() or ms have passed.
    template <class Done> void PumpUntil(Done done, int ms);

    BarcodeHost& host_;
    AutoSelSetup& autoSel_;
    LabelRecord record_;
    std::string fieldOverride_;
    std::string sectionsSeen_;
    int mirrorState_ = 0;
    PendingAction pending_ = PendingAction::None;
    std::string tokenText_;
    size_t tokenPos_ = 0;
};

} // namespace kvn
