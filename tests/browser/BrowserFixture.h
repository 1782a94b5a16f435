#pragma once
// A program browser over a run-list grid in a scratch home directory. The fake poll clears
// ItemPending and completes the row, as the station's poll does with LoadItem.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browser/BrowserHost.h"
#include "browser/ProgramBrowser.h"
#include "config/Config.h"
#include "controller/ScriptedPrompts.h"
#include "runlist/RunList.h"
#include "support/ScratchDir.h"

namespace kvn::test {

namespace fs = std::filesystem;

class FakeHost : public BrowserHost {
  public:
    Grid runList = MakeRunListGrid();
    bool itemPending = false;
    bool dialogOpen = false;
    bool pollClears = true; // false: the poll never comes round
    int pumps = 0;
    int startEnables = 0;
    int scrolledTo = 0;

    Grid& RunList() override { return runList; }
    void RunListChanged() override {}
    bool ItemPending() const override { return itemPending; }
    void SetItemPending(bool on) override { itemPending = on; }
    void SetDialogOpen(bool on) override { dialogOpen = on; }
    void PumpEvents() override {
        ++pumps;
        if (!pollClears || !itemPending) return;
        const int row = runList.ActiveRow();
        runList.SetText(row, ColDescription, "read by the poll");
        itemPending = false;
    }
    void EnableStartWhenIdle() override { ++startEnables; }
    void ScrollRunListTo(int row) override { scrolledTo = row; }
};

// Records whether the poll was told about each question while it was open.
class WatchedPrompts : public ScriptedPrompts {
  public:
    explicit WatchedPrompts(const FakeHost& host) : host_(host) {}
    PromptAnswer YesNo(const std::string& text, const std::string& title) override {
        allWithDialogOpen = allWithDialogOpen && host_.dialogOpen;
        return ScriptedPrompts::YesNo(text, title);
    }
    void Message(const std::string& text, const std::string& title) override {
        allWithDialogOpen = allWithDialogOpen && host_.dialogOpen;
        ScriptedPrompts::Message(text, title);
    }
    bool allWithDialogOpen = true;

  private:
    const FakeHost& host_;
};

class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override { SetAppDir(home_.Dir()); }

    std::string Home() const { return home_.Dir(); }
    // A directory of the scratch home, created, with a trailing separator.
    std::string MakeDir(const std::string& rel) {
        fs::create_directories(home_.Path() / rel);
        return (home_.Path() / rel).string() + "/";
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Puts dir into row 1 of the directory list and clicks it.
    void Show(const std::string& dir, int row = 1) {
        browser_.PrgPaths().SetText(row, 1, dir);
        browser_.ClickPath(row);
    }

    ScratchDir home_{"kvn_browser"};
    FakeHost host_;
    WatchedPrompts prompts_{host_};
    ProgramBrowser browser_{host_, prompts_};
};

} // namespace kvn::test
