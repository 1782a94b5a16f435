#pragma once
// The label handling over a fake station, in a home directory of its own with a program
// directory; field codes N M S A T R with every half field allowed unless a test says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FakeBarcodeHost.h"
#include "barcode/AutoSelSetup.h"
#include "barcode/LabelHandler.h"
#include "config/Config.h"
#include "support/ScratchDir.h"

namespace kvn::test {

class LabelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = std::make_unique<ScratchDir>(std::string("kvn_label_") + info->name());
        std::filesystem::create_directories(scratch_->Path() / "programs");
        SetAppDir(scratch_->Dir());
        host_ = std::make_unique<FakeBarcodeHost>(Programs());
        autoSel_.Load();
        autoSel_.codes = {"N", "M", "S", "A", "T", "R"};
        autoSel_.SetAll();
        labels_ = std::make_unique<LabelHandler>(*host_, autoSel_);
    }

    std::string Programs() const { return scratch_->Dir() + "programs/"; }
    void WriteProgram(const std::string& name, const std::string& text) {
        std::ofstream(Programs() + name, std::ios::binary) << text;
    }
    static std::string Panel(int x, int y, int z = 18, const std::string& desc = "PANEL") {
        return "G71 X" + std::to_string(x) + " Y" + std::to_string(y) + " Z" + std::to_string(z) +
               "\r\n(" + desc + ")\r\nG81 X10 Y10\r\n";
    }
    // An entry already in the list, as the operator left it.
    void SetRow(int row, const std::string& program, const std::string& field) {
        host_->runList.SetText(row, ColPath, Programs());
        host_->runList.SetText(row, ColProgram, program);
        host_->runList.SetText(row, ColField, field);
        host_->runList.SetActive(row, ColField);
    }
    std::string Cell(int row, int col) const { return host_->runList.Text(row, col); }

    std::unique_ptr<ScratchDir> scratch_;
    std::unique_ptr<FakeBarcodeHost> host_;
    AutoSelSetup autoSel_;
    std::unique_ptr<LabelHandler> labels_;
};

} // namespace kvn::test
