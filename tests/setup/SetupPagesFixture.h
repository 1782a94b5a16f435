#pragma once
// The set-up pages over a station on the virtual controller, every command they send recorded
// in the station's command log.
#include <memory>
#include <string>

#include "setup/SetupPages.h"
#include "station/StationFixture.h"
#include "station/StationSetupHost.h"

namespace kvn::test {

class SetupPagesFixture : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        LoadStation();
        host_ = std::make_unique<StationSetupHost>(*station_);
        pages_ = std::make_unique<SetupPages>(*host_);
        pages_->SetCommandLog([this](const std::string& c) { sent_.push_back(c); });
    }
    void TearDown() override {
        pages_.reset();
        host_.reset();
        StationFixture::TearDown();
    }

    std::unique_ptr<StationSetupHost> host_;
    std::unique_ptr<SetupPages> pages_;
};

} // namespace kvn::test
