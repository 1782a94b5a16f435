#pragma once
// A station stand-in for the bar-code logic: a run list, a clock that moves only when events
// are pumped, a message poll that loads a pending row from its program's header, and
// counters for the run controls.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "barcode/BarcodeHost.h"
#include "language/ProgramHeader.h"
#include "platform/AtomicFile.h"
#include "platform/Grid.h"
#include "runlist/RunList.h"

namespace kvn::test {

class FakeBarcodeHost : public BarcodeHost {
  public:
    explicit FakeBarcodeHost(std::string programPath)
        : runList(MakeRunListGrid()), programPath(std::move(programPath)) {}

    Grid& RunList() override { return runList; }
    void RunListChanged() override {}
    void ScrollRunList(int row) override { scrolledTo = row; }
    void FocusRunList() override {}
    bool ClearEnabled() const override { return clearEnabled; }
    void SetStartEnabled(bool on) override { startEnabled = on; }
    void Message(const std::string& text, const std::string& title) override {
        messages.push_back(text);
        titles.push_back(title);
    }
    void PumpEvents() override {
        now += 100;
        ++pumps;
        if (itemPending && pollLoads) {
            LoadActiveRow();
            itemPending = false;
        }
        if (onPump) onPump();
    }
    std::int64_t Milliseconds() override { return now; }
    bool ItemPending() const override { return itemPending; }
    void SetItemPending(bool on) override { itemPending = on; }
    std::string ProgramPath() const override { return programPath; }
    double HalfFieldLength() const override { return halfField; }
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    bool MessagePollActive() const override { return messagePoll; }
    void SetMessagePollEnabled(bool on) override { messagePoll = on; }

    // What the station's LoadItem does with the row the label wrote.
    void LoadActiveRow() {
        const int row = runList.ActiveRow();
        const std::string source = EntrySource(runList, row);
        if (!FileExists(source)) return;
        const ProgramHeader h = ReadProgramHeader(source, HeaderReader::RunList);
        if (!h.ok) return;
        runList.SetText(row, ColLength, h.length);
        runList.SetText(row, ColWidth, h.width);
        runList.SetText(row, ColThick, h.thickness);
        runList.SetText(row, ColDescription, h.description);
    }

    Grid runList;
    std::string programPath;
    std::vector<std::string> messages, titles;
    std::int64_t now = 0;
    int pumps = 0, starts = 0, stops = 0;
    bool itemPending = false, pollLoads = true, clearEnabled = true, startEnabled = true;
    bool messagePoll = true;
    int scrolledTo = 0;
    double halfField = 800;
    std::function<void()> onPump; // other timers that run while events are let through
};

} // namespace kvn::test
