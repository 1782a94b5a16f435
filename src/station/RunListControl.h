#pragma once
// The run list as the station holds it: the grid, the row being run, completing a row from
// its program's header, checking the list, the grid's keys and the named lists. It asks the
// window for the program selection and run-list dialogs through its signals.
#include <QObject>

#include <string>
#include <vector>

#include "platform/Grid.h"

namespace kvn {

class RunButtons;
class StationDoors;

class RunListControl : public QObject {
    Q_OBJECT
  public:
    // Reads Run Each Once and whether the list may change from `buttons`, and enables Start
    // there when a row becomes runnable.
    RunListControl(StationDoors& doors, RunButtons& buttons, QObject* parent = nullptr);

    Grid& Cells() { return runList_; }
    const Grid& Cells() const { return runList_; }
    // The last list (LastList in the run-list directory) at start-up and at Start.
    void LoadLast();
    void SaveLast();
    // Call after the window changed run-list cells or the active cell itself.
    void Edited();
    // The row being run (0 none); marks it in the grid.
    int RunRow() const { return runRow_; }
    void MarkRow(int row);
    // The row the streaming loads after the running one (0 before the first load). The
    // operator may choose another while a row runs (LoadItem; nextRowChosen).
    int NextRow() const { return nextRow_; }
    void SetNextRow(int row) { nextRow_ = row; }
    // False (after a message if ask) when nothing can run; asks whether to run anyway when
    // some rows cannot.
    bool CheckList(bool ask);
    // A message naming the rows whose field code is none of the twelve (they never run).
    void ReportBadFieldCodes();

    // The grid's events.
    void LoadItem();
    void RowHeadingClicked(int row); // asks the window for the program selection dialog
    void EnterKeyDown();             // the same when the Path cell is empty
    void EnterKeyPress();            // LoadItem
    void CellLeft();                 // LoadItem
    void DeleteKey(bool shift);
    void InsertKey();
    void ClearButton();
    const std::string& LastFieldSent() const { return lastFieldSent_; }

    // Named run lists in the run-list directory.
    std::vector<std::string> Names() const;
    bool LoadNamed(const std::string& name);
    bool SaveNamed(const std::string& name);
    // Asks once for all names; returns the number deleted.
    int DeleteNamed(const std::vector<std::string>& names);
    const std::string& LstName() const { return lstName_; }

    // Hand-over flag: a row completed while a dialog was open is loaded by the next poll.
    bool ItemPending() const { return itemPending_; }
    void SetItemPending(bool on) { itemPending_ = on; }
    // The poll's turn: loads the row marked pending, if any, and clears the mark.
    void LoadPendingItem();

  signals:
    void changed();        // the list's name, Start's state
    void runListChanged(); // cells, colours, locks or the active cell
    void focusRunListRequested();
    void scrollRunListRequested(int row);
    void programDialogRequested(); // the program selection dialog for the active row
    void runListDialogRequested(bool saveMode);
    // The operator made `row` the row to load after the running one.
    void nextRowChosen(int row);

  private:
    void RestoreDecor();

    StationDoors& doors_;
    RunButtons& buttons_;
    Grid runList_;
    int runRow_ = 0;
    int nextRow_ = 0;
    std::string lastFieldSent_;
    std::string lstName_;
    bool itemPending_ = false;
};

} // namespace kvn
