/*
 * Two adapters that bind the program browser to the station. PollPausedPrompts passes each prompt
 * on to the station's prompts while a PollPause object lives, and returns the answer.
 * StationBrowserHost passes run list, pending flag, dialog state, event pumping, start button and
 * scroll requests to the station's parts.
 */
#pragma once
// The program selection dialog's view of the station.
#include "browser/BrowserHost.h"
#include "controller/OperatorPrompts.h"
#include "station/PollPause.h"
#include "station/Station.h"

namespace kvn {

// The station's prompts with the message poll paused around each box.
class PollPausedPrompts : public OperatorPrompts {
  public:
    explicit PollPausedPrompts(Station& station) : station_(station) {}
    void Message(const std::string& text, const std::string& title = {}) override {
        Paused([&] { station_.Prompts().Message(text, title); });
    }
    PromptAnswer YesNo(const std::string& text, const std::string& title = {}) override {
        // Value-initialised, and filled in by the lambda before being returned.
        PromptAnswer a{};
        Paused([&] { a = station_.Prompts().YesNo(text, title); });
        return a;
    }
    PromptAnswer YesNoCancel(const std::string& text, const std::string& title = {}) override {
        PromptAnswer a{};
        Paused([&] { a = station_.Prompts().YesNoCancel(text, title); });
        return a;
    }

  private:
    // The pause lives from before ask() starts until Paused returns, so each box is shown entirely
    // inside it.
    template <class F> void Paused(F&& ask) {
        PollPause pause(station_);
        ask();
    }
    Station& station_;
};

class StationBrowserHost : public BrowserHost {
  public:
    explicit StationBrowserHost(Station& station) : station_(station) {}
    Grid& RunList() override { return station_.List().Cells(); }
    void RunListChanged() override { station_.List().Edited(); }
    bool ItemPending() const override { return station_.List().ItemPending(); }
    void SetItemPending(bool on) override { station_.List().SetItemPending(on); }
    void SetDialogOpen(bool on) override { station_.Poll().SetDialogOpen(on); }
    void PumpEvents() override { station_.PumpEvents(); }
    // Start is only ever switched on, and only when Stop is not enabled; this never disables it.
    void EnableStartWhenIdle() override {
        if (!station_.Run().StopEnabled()) station_.Run().SetStartEnabled(true);
    }
    // The scroll is only asked for through the run list's signal; whichever view is connected to
    // it does the scrolling.
    void ScrollRunListTo(int row) override { emit station_.List().scrollRunListRequested(row); }

  private:
    Station& station_;
};

} // namespace kvn
