#pragma once
// The run list as the station holds it: the grid, the row being run, completing a row from
// its program's header, checking the list, the grid's keys and the named lists. It asks the
// window for the program selection and run-list dialogs through its signals.
#include <QObject>

#include <string>
#include <vector>

#include "platform/Grid.h"

namespace kvn {

class StationDoors;

// What the run list asks of the rest of the station.
class RunListHost {
  public:
    virtual ~RunListHost() = default;
    virtual bool RunOnce() const = 0;     // rows are marked for Run Each Once
    virtual bool RunUnderWay() const = 0; // Stop is enabled
    virtual bool ListLocked() const = 0;  // Load and Clear are disabled or Start works
    virtual void SetStartEnabled(bool on) = 0;
    // The active row changed to `row` while `runRow` runs: the streaming loads it next if
    // it was about to load the row after the running one.
    virtual void NextEntryChosen(int row, int runRow) = 0;
    virtual int NextEntryRow() const = 0; // the row the streaming loads next
};

class RunListControl : public QObject {
    Q_OBJECT
  public:
    RunListControl(StationDoors& doors, RunListHost& host, QObject* parent = nullptr);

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

  private:
    void RestoreDecor();

    StationDoors& doors_;
    RunListHost& host_;
    Grid runList_;
    int runRow_ = 0;
    std::string lastFieldSent_;
    std::string lstName_;
    bool itemPending_ = false;
};

} // namespace kvn
