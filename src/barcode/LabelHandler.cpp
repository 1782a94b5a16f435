/*
 * Turns decoded labels into run-list entries. ReadCaretLabel and ReadPercentLabel gather a program
 * name, field code and sizes into record_, percent labels possibly across several section labels,
 * and call CompleteLabel when the record is whole. CompleteLabel picks the field mode and calls
 * AddLabelEntry, which writes the row, waits for the message poll to load it, checks the result
 * and sets the field letter, removing the row on any refusal. Start, Stop and the other commands
 * are only recorded in pending_ for the station's next poll.
 */
#include "barcode/LabelHandler.h"

#include <algorithm>

#include "barcode/BarcodeHost.h"
#include "language/ProgramHeader.h"
#include "platform/AtomicFile.h"
#include "platform/FieldSplitter.h"
#include "platform/Grid.h"
#include "runlist/RunList.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

constexpr char kCaretLead = '\xD1'; // "Ñ" opens an 8-character lead
constexpr int kLoadWaitMs = 5000;   // for the message poll to load a new entry
// CompleteLabel always waits this long with events running; the station's poll takes no new label
// meanwhile.
constexpr int kSettleMs = 600;      // after every complete label
constexpr double kMmToInch = 0.03937;

std::string FirstChar(const std::string& s) {
    return s.empty() ? std::string() : s.substr(0, 1);
}

// Control characters shown in a message would garble it.
std::string Printable(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == '\x7F') c = '?';
    return out;
}

} // namespace

// Refuses names that could leave the program directory or garble a file name: empty, ".", anything
// containing ".." (so "A..B" too), a slash or backslash, a drive letter such as "C:", or a control
// character.
bool SafeProgramName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    if (name.find_first_of("/\\") != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 32 || c == '\x7F'; });
}

LabelHandler::LabelHandler(BarcodeHost& host, AutoSelSetup& autoSel)
    : host_(host), autoSel_(autoSel) {}

void LabelHandler::DropRow(int row) {
    Grid& g = host_.RunList();
    g.ClearRow(row);
    // The active cell moves to the row above, never above row 1, so it does not rest on the
    // emptied row.
    g.SetActive(std::max(1, row - 1), ColProgram);
    host_.RunListChanged();
}

void LabelHandler::Refuse(const std::string& name, const std::string& why) {
    host_.Message("Label refused: \"" + Printable(name) +
                  "\" is not added to the run list: " + why + ".");
}

// done is checked before each pump, so a condition already met returns at once; with a done that
// never holds this is a plain wait that keeps events running.
template <class Done> void LabelHandler::PumpUntil(Done done, int ms) {
    const auto start = host_.Milliseconds();
    while (!done() && host_.Milliseconds() - start < ms)
        host_.PumpEvents();
}

int LabelHandler::LastFilledRow() const {
    const Grid& g = host_.RunList();
    // Rows count from 1; 0 means the list is empty, making the next row 1.
    for (int r = g.Rows(); r >= 1; --r)
        if (!Trim(g.Text(r, ColProgram)).empty()) return r;
    return 0;
}

// A tokenizer that remembers its place: called again with the same text it returns the next token
// with its trailing blank; a different text starts over and an empty text resets.
std::string LabelHandler::LabelToken(const std::string& text) {
    if (text.empty()) {
        tokenText_.clear();
        tokenPos_ = 0;
        return {};
    }
    if (text != tokenText_) {
        tokenText_ = text;
        tokenPos_ = 0;
    }
    if (tokenPos_ >= text.size()) return {};
    const size_t blank = text.find(' ', tokenPos_);
    // Example: for "10 20 5" successive calls return "10 ", "20 ", "5", then an empty string.
    const size_t end = blank == std::string::npos ? text.size() : blank + 1;
    std::string token = text.substr(tokenPos_, end - tokenPos_);
    tokenPos_ = end;
    return token;
}

void LabelHandler::FillMissingSizes() {
    // Nothing is done while all three sizes are non-zero; otherwise only the zero ones are filled
    // from the program file's header.
    if (LeadNum(record_.X) != 0 && LeadNum(record_.Y) != 0 && LeadNum(record_.Z) != 0) return;
    if (!SafeProgramName(record_.Name)) return;
    const std::string path = host_.ProgramPath() + record_.Name;
    // A program missing from the directory is skipped silently; only a file that exists but has no
    // readable header is reported.
    if (!FileExists(path)) return;
    const ProgramHeader h = ReadProgramHeader(path);
    if (!h.ok) {
        host_.Message(path + " Not a proper program file");
        return;
    }
    auto fill = [](std::string& field, const std::string& header) {
        if (LeadNum(field) == 0) field = NumTextTrim(LeadNum(header));
    };
    fill(record_.X, h.length);
    fill(record_.Y, h.width);
    fill(record_.Z, h.thickness);
}

void LabelHandler::ReadCaretLabel(std::string text) {
    // The Ñ lead takes 8 characters; a shorter text is erased whole.
    if (!text.empty() && text[0] == kCaretLead) text.erase(0, std::min<size_t>(8, text.size()));
    const size_t bang = text.find('!');
    if (bang != std::string::npos) {
        // The header is parsed into a copy, so a label with a bad name leaves record_ as the last
        // good label left it.
        LabelRecord r = record_;
        const FieldSplitter header(std::string_view(text).substr(0, bang), "^");
        r.Name = header.FieldText(1);
        // Field 1 is the name; fields 2 to 14 carry a tag letter and its value, e.g. "X1200" sets
        // X to "1200"; unknown tags are ignored and fields past 14 are not read.
        for (int i = 2; i <= std::min(14, header.Count()); ++i) {
            const std::string f = header.FieldText(i);
            if (f.empty()) continue;
            const std::string value = f.substr(1);
            switch (f[0]) {
            case 'U':
                // FieldCode is cleared after every completed label, so the first U of a label wins
                // over any later one.
                if (r.FieldCode.empty()) r.FieldCode = value;
                break;
            case 'V':
                r.V = value;
                break;
            case 'X':
                r.X = value;
                break;
            case 'Y':
                r.Y = value;
                break;
            case 'Z':
                r.Z = value;
                break;
            case 'A':
                r.A = value;
                break;
            case 'B':
                r.B = value;
                break;
            case 'C':
                r.C = value;
                break;
            case 'D':
                r.D = value;
                break;
            case 'E':
                r.E = value;
                break;
            case 'F':
                r.F = value;
                break;
            case 'G':
                r.G = value;
                break;
            case 'I':
                r.I = value;
                break;
            default:
                break;
            }
        }
        // The name becomes a file name: a label must not write outside the program
        // directory or touch the run list with a name that cannot be a program there.
        if (!SafeProgramName(r.Name)) {
            host_.Message("Label dropped: \"" + Printable(r.Name) + "\" cannot be a program name.");
            return;
        }
        record_ = std::move(r);
        // NUL bytes are turned into blanks before the tail is trimmed and written.
        std::replace(text.begin(), text.end(), '\0', ' ');
        const std::string tail = Trim(std::string_view(text).substr(bang + 1));
        // A tail over 10 characters is written as the program file under the label's name; doing
        // so before FillMissingSizes lets the sizes come from the new file's header.
        if (tail.size() > 10) {
            const std::string path = host_.ProgramPath() + record_.Name;
            if (!WriteFileAtomic(path, tail + "\r\n")) host_.Message("Cannot write " + path);
        }
        FillMissingSizes();
    } else if (StartsWith(text, "*%00")) {
        return;
    }
    CompleteLabel();
}

void LabelHandler::ReadPercentLabel(const std::string& text) {
    // Row 1 is made active before the Start, so the run begins at the top of the list.
    if (text == "%START%") {
        Grid& g = host_.RunList();
        g.SetActive(1, ColProgram);
        host_.RunListChanged();
        host_.ScrollRunList(1);
        pending_ = PendingAction::Start;
        return;
    }
    if (text == "%STOP%") {
        pending_ = PendingAction::Stop;
        return;
    }
    if (text == "%END%") {
        pending_ = PendingAction::End;
        return;
    }
    // Obeyed only when nothing runs. With sections of an unfinished label read, it discards them
    // and keeps the list; a second %CLEAR% then empties the list.
    if (text == "%CLEAR%" && host_.ClearEnabled()) {
        if (!sectionsSeen_.empty()) {
            sectionsSeen_.clear();
        } else {
            pending_ = PendingAction::Cleared;
            host_.SetStartEnabled(false);
            host_.RunList().ClearData();
            host_.RunListChanged();
            host_.FocusRunList();
        }
        return;
    }
    if (text == "%SETPOINT%" || text == "%SETP%") return;
    // A 3- to 5-character text is a field card; the characters between its first and last are kept
    // for the next entry, e.g. "%S%" gives "S".
    if (text.size() >= 3 && text.size() <= 5) {
        const std::string card = Trim(text);
        fieldOverride_ = card.size() > 1 ? card.substr(1, text.size() - 2) : std::string();
        return;
    }

    std::string n;
    // A section label is "%", the section digit, the section count, then the payload: "%12PROG1 S
    // 3" is section 1 of 2, giving name "PROG1", field code "S" and V "3". With a field card set,
    // a text with neither "%" nor "$" is a plain program name.
    if (text.find_first_of("%$") != std::string::npos || fieldOverride_.empty()) {
        const std::string s = text.size() > 1 ? text.substr(1, 1) : std::string();
        n = text.size() > 2 ? text.substr(2, 1) : std::string();
        // An empty digit counts as seen already: it reads nothing.
        if (StartsWith(text, "%") && !s.empty() && sectionsSeen_.find(s) == std::string::npos) {
            // Recording the digit first means a repeat of the same section within one label reads
            // nothing.
            sectionsSeen_ += s;
            const std::string payload = text.size() > 3 ? text.substr(3) : std::string();
            const int section = static_cast<int>(LeadNum(s));
            if (section == 0) {
                // Section 0 discards the sections read so far without completing.
                sectionsSeen_.clear();
                return;
            }
            if (section == 1) {
                const size_t blank = payload.find(' ');
                if (blank != std::string::npos) {
                    record_.Name = Trim(std::string_view(payload).substr(0, blank));
                    const std::string rest = payload.substr(blank + 1);
                    if (!fieldOverride_.empty()) {
                        // With a field card, the label's own code token is read and discarded, so
                        // V still comes from the token after it.
                        LabelToken(rest);
                        record_.FieldCode = fieldOverride_;
                    } else {
                        record_.FieldCode = Trim(LabelToken(rest));
                    }
                    record_.V = LabelToken(rest);
                } else {
                    record_.Name = payload;
                }
            } else if (section == 2) {
                record_.X = LabelToken(payload);
                record_.Y = LabelToken(payload);
                record_.Z = LabelToken(payload);
            } else if (section == 3) {
                record_.A = LabelToken(payload);
                record_.B = LabelToken(payload);
                record_.C = LabelToken(payload);
                record_.D = LabelToken(payload);
            } else if (section == 4) {
                record_.E = LabelToken(payload);
                record_.F = LabelToken(payload);
                record_.G = LabelToken(payload);
                record_.I = LabelToken(payload);
            }
            // Resets the tokenizer, so a later section whose payload is the same text starts from
            // its first token.
            LabelToken("");
            FillMissingSizes();
        }
    } else {
        record_.Name = Trim(text);
    }
    const bool digit = n.size() == 1 && n[0] >= '0' && n[0] <= '9';
    const size_t count = digit ? static_cast<size_t>(n[0] - '0') : 0;
    // The label completes when the number of distinct sections seen equals the count digit: with
    // "2", after sections 1 and 2. A plain name has no digit, so it completes at once while no
    // sections are pending.
    if (count == sectionsSeen_.size()) {
        sectionsSeen_.clear();
        CompleteLabel();
    }
}

void LabelHandler::CompleteLabel() {
    const Grid& g = host_.RunList();
    const int current = g.ActiveRow();
    int passes = 1;
    // When the trigger matches, the label is entered twice, both passes choosing as "&"
    // (mirrored); pass 2 reads the field pass 1 wrote as the previous one, so the order of half
    // fields it tries can differ.
    if (autoSel_.MirrorTriggered(g.Text(current, ColProgram), g.Text(current, ColDescription)) !=
        0) {
        record_.FieldCode = "&";
        passes = 2;
    }
    const double x = LeadNum(record_.X), y = LeadNum(record_.Y);
    for (int pass = 1; pass <= passes; ++pass) {
        if (pass == 2) record_.FieldCode = "&";
        const std::string c = FirstChar(record_.FieldCode);
        // "&" and "W" give positive modes, which mirror in ChooseField; "P" or no code is normal;
        // any other code is kept as given.
        if (c == "&")
            record_.FieldCode = ChooseField(8, x, y);
        else if (c == "P" || c.empty())
            record_.FieldCode = ChooseField(0, x, y);
        else if (c == "W")
            record_.FieldCode = ChooseField(1, x, y);
        // A refused first entry skips the second.
        if (!AddLabelEntry(record_, record_.FieldCode)) break;
    }
    record_.FieldCode.clear();
    // Auto Start only leaves a Start for the station's next poll.
    if (autoStart) pending_ = PendingAction::Start;
    PumpUntil([] { return false; }, kSettleMs);
}

std::string LabelHandler::ChooseField(int mode, double x, double y) {
    const Grid& g = host_.RunList();
    // The previous field is that of the last filled row; when called from AddLabelEntry that is
    // the row just written, whose field is still empty, so it counts as neither left nor normal.
    const std::string previous = Trim(g.Text(LastFilledRow(), ColField));
    const bool previousLeft = previous == "S" || previous == "A" || previous == "N";
    const bool previousNormal = previous == "S" || previous == "T" || previous == "N";
    double limit = host_.HalfFieldLength();
    // Sizes below 60 by 140 are taken as inches and the half-field length is converted from
    // millimetres: a length of 1000 gives a limit of 39.37.
    if (x < 60 && y < 140) limit *= kMmToInch; // inch sizes
    const bool fits = y < limit;
    // A positive mode mirrors; a negative one mirrors only when the previous field was S, T or N;
    // zero never mirrors.
    const bool mirror = mode > 0 || (mode < 0 && previousNormal);

    static constexpr int kOrders[4][3] = {
        {BoxR, BoxA, BoxM}, {BoxA, BoxR, BoxM}, {BoxT, BoxS, BoxN}, {BoxS, BoxT, BoxN}};
    // After a left field (S, A or N) a mirrored piece tries R then A, a normal one T then S; after
    // any other field, A then R, or S then T.
    const int* order = kOrders[(mirror ? 0 : 2) + (previousLeft ? 0 : 1)];
    // A half field is taken only when the piece's width is below the limit and its box is checked;
    // otherwise the whole field N or M. Example: previous "S", normal, fits, T unchecked, S
    // checked gives S.
    int chosen = order[2];
    for (int i = 0; i < 2; ++i) {
        if (fits && autoSel_.checks[order[i]]) {
            chosen = order[i];
            break;
        }
    }
    // Returns the first character of the box's trimmed code; an empty code gives an empty choice,
    // which AddLabelEntry refuses.
    return FirstChar(Trim(autoSel_.codes[chosen]));
}

bool LabelHandler::AddLabelEntry(const LabelRecord& record, const std::string& codeText) {
    const std::string code = FirstChar(codeText);
    Grid& g = host_.RunList();
    // An entry from a label is a whole entry or none: a name that cannot be a program of the
    // label directory never reaches the run list.
    if (!SafeProgramName(record.Name)) {
        // Each refusal resets mirrorState_, so a broken pair does not carry into the next label.
        mirrorState_ = 0;
        Refuse(record.Name, "it is not a program name");
        return false;
    }
    // The entry goes below the last filled row, not at the active row, so empty rows above it are
    // not reused.
    const int row = LastFilledRow() + 1;
    if (row > g.Rows()) {
        // Nothing in the list is overwritten; the label's record stays as it is.
        mirrorState_ = 0;
        host_.Message("Run list is full");
        return false;
    }
    // Whether a run goes on is read before the entry exists: during a run the streaming may
    // reach the new row at any tick, so it must be complete when the label is done with it.
    const bool running = !host_.ClearEnabled();
    std::string path = Trim(host_.ProgramPath());
    // A trailing '/' is added unless the path already ends in a separator; an empty directory
    // stays empty and is refused below during a run.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    g.SetText(row, ColProgram, record.Name);
    g.SetText(row, ColPath, path);
    // Making the new row active here also makes it the row whose program and description the
    // mirror trigger reads below.
    g.SetActive(row, ColPath);
    host_.RunListChanged();
    // The message poll loads the row and clears the flag; the wait ends then or after 5 s.
    host_.SetItemPending(true);
    PumpUntil([this] { return !host_.ItemPending(); }, kLoadWaitMs);

    // The run list's loading refused the file ("Not a proper program file") and emptied the
    // name: the field must not land on the entry above.
    if (Trim(g.Text(row, ColProgram)) != Trim(record.Name)) {
        mirrorState_ = 0;
        DropRow(row);
        Refuse(record.Name, "it is not a proper program file");
        return false;
    }
    // Outside a run, a missing file or a load still pending after 5 s does not refuse the entry.
    if (running) {
        std::string why;
        if (path.empty())
            why = "no program directory is set";
        else if (!FileExists(path + record.Name))
            why = "the program file " + path + record.Name + " does not exist";
        else if (host_.ItemPending())
            why = "its program header could not be read in time";
        if (!why.empty()) {
            mirrorState_ = 0;
            DropRow(row);
            Refuse(record.Name, why + " (a run is under way)");
            return false;
        }
    }

    // Sizes come from the row the loading filled, not from the label's record.
    const double x = LeadNum(g.Text(row, ColLength));
    const double y = LeadNum(g.Text(row, ColWidth));
    std::string letter;
    // A field card wins over every other choice and serves this one entry only.
    if (!fieldOverride_.empty()) {
        letter = fieldOverride_;
        fieldOverride_.clear();
    } else if (autoSel_.source != MirrorSource::Barcode) {
        // The trigger is read once per label: the second entry of a pair finds mirrorState_
        // already at -2.
        if (mirrorState_ == 0) {
            const int current = g.ActiveRow();
            mirrorState_ = autoSel_.MirrorTriggered(g.Text(current, ColProgram),
                                                    g.Text(current, ColDescription));
        }
        // The second entry of "Norm and Mirror" is the mirrored one. Its choice cannot be
        // left to the previous entry's field: the last filled row is the row just written.
        letter = ChooseField(mirrorState_ == -2 ? 1 : mirrorState_, x, y);
    } else if (code.empty()) {
        // With the bar code deciding, no code means a normal choice, "W" a mirrored one, and any
        // other code is taken as the letter.
        letter = ChooseField(0, x, y);
    } else if (code == "W") {
        letter = ChooseField(1, x, y);
    } else {
        letter = code;
    }

    static const std::string kLetters = "SATRNM";
    const std::string up = Upper(letter);
    // The letter must be one of S, A, T, R, N, M in either case; index 0 stands for none. Example:
    // "t" becomes "T", found at 2, index 3.
    const size_t at = up.size() == 1 ? kLetters.find(up) : std::string::npos;
    const size_t index = at == std::string::npos ? 0 : at + 1;
    if (index == 0) {
        // An entry without a field never runs: it is not added at all.
        mirrorState_ = 0;
        DropRow(row);
        Refuse(record.Name, "no field could be chosen for it");
        return false;
    }
    g.SetText(row, ColField, FieldCodes()[index]);
    g.SetActive(row, ColField);
    host_.RunListChanged();

    // -1 ("Norm and Mirror") adds a second, mirrored entry for the same record; its refusal does
    // not undo the first, and this call still returns true.
    if (mirrorState_ == -1) {
        mirrorState_ = -2;
        AddLabelEntry(record, "");
    }
    // Reset after every entry so the next label reads the trigger anew.
    mirrorState_ = 0;
    return true;
}

} // namespace kvn
