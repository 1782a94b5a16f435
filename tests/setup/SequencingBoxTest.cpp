// The "Shortest Head Travel" box of the Parameters tab: the key, the compiler, the stamp.
#include <gtest/gtest.h>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "setup/SetupPages.h"
#include "station/StationFixture.h"
#include "station/StationSetupHost.h"

namespace kvn {
namespace {

class SequencingBoxTest : public test::StationFixture {
  protected:
    // The host is built only after the station is loaded, and TearDown releases it before the base
    // fixture tears the station down.
    void SetUp() override {
        StationFixture::SetUp();
        LoadStation();
        host_ = std::make_unique<StationSetupHost>(*station_);
    }
    void TearDown() override {
        host_.reset();
        StationFixture::TearDown();
    }
    std::unique_ptr<StationSetupHost> host_;
};

TEST_F(SequencingBoxTest, EachChangeReachesTheKeyAndTheCompilerAndStamps) {
    SetupPages pages(*host_);
    EXPECT_FALSE(pages.ShortestTravel()) << "no key: the exact order";
    // The tab is shown before any click, and the stamp check in the loop depends on it: the other
    // set-up tests show that no stamp is written before the tab opens.
    pages.ParametersTabShown();
    for (bool on : {true, false}) {
        // Clearing the stamp on each pass means the non-empty check below proves that this click
        // wrote it, not the one before.
        WriteIni("System", "DateChange", "");
        pages.ShortestTravelClicked(on);
        EXPECT_EQ(ReadIni("Optimizer", "Sequencing"), on ? "Shortest" : "Exact");
        EXPECT_EQ(station_->Compiler().Machine().sequencing,
                  on ? Sequencing::Shortest : Sequencing::Exact);
        EXPECT_NE(ReadIni("System", "DateChange"), "") << "compiled programs go out of date";
        EXPECT_EQ(pages.ShortestTravel(), on);
    }
    // The stored key is lowercase here, and a freshly built SetupPages still shows the box
    // checked.
    WriteIni("Optimizer", "Sequencing", "shortest");
    EXPECT_TRUE(SetupPages(*host_).ShortestTravel()) << "the box shows the stored key";
}

} // namespace
} // namespace kvn
