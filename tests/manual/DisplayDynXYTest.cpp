// The axis display and the Dynamic XY picture: what the labels show, what is published,
// where things are drawn and what a click and "Move" send.
#include "ManualFixture.h"

namespace kvn::test {
namespace {

using Strings = std::vector<std::string>;

class Display : public ManualFixture {
  protected:
    // Drives motor n to `counts` on the virtual controller.
    void Place(int n, double counts) {
        Engine().SetVar('I', n * 100 + 22, 1000);
        Engine().Command("#" + std::to_string(n) + "J=" + std::to_string(counts));
        Engine().Advance(1000);
    }
};

TEST_F(Display, PositionsAreShownAndPublished) {
    for (double& r : host.resolution)
        r = 100;
    Place(1, 15000);
    Place(2, -2500);
    mc->DisplayTick();
    EXPECT_EQ(Sent(), Strings{"^P"});
    EXPECT_EQ(mc->Display().Text(0), "150.00");
    EXPECT_EQ(mc->Display().Text(1), "-025.00");
    EXPECT_EQ(mc->Display().Text(2), "000.00");
    // The tick that finds the publisher ready publishes nothing yet; the next one does.
    EXPECT_TRUE(publisher.published.empty());
    mc->DisplayTick();
    using Item = std::pair<int, std::string>;
    EXPECT_EQ(publisher.published,
              (std::vector<Item>{{401, "150.00"}, {402, "-025.00"}, {403, "000.00"}}));
    EXPECT_EQ(publisher.attempts, 1);
}

TEST_F(Display, AShortReplyChangesNothing) {
    publisher.available = false;
    host.controlReply = "15000 2500 100"; // 14 characters
    mc->DisplayTick();
    EXPECT_EQ(mc->Display().Text(0), "0000.00");
    EXPECT_EQ(publisher.attempts, 0);
    EXPECT_TRUE(sink.circles.empty());
    host.controlReply = "15000 2500 1000";
    mc->DisplayTick();
    mc->DisplayTick();
    EXPECT_EQ(mc->Display().Text(0), "1500.00");
    EXPECT_EQ(publisher.attempts, 2); // an absent publisher is asked on every tick
    EXPECT_TRUE(publisher.published.empty());
}

TEST_F(Display, FollowingErrorKeepsTheLargestMagnitude) {
    mc->Display().SetMode(AxisDisplay::Mode::FError);
    for (const char* reply : {"0 3 0 0 0 0 0 0", "0 -7 0 0 0 0 0 0", "0 5 0 0 0 0 0 0"}) {
        host.controlReply = reply;
        mc->DisplayTick();
    }
    EXPECT_EQ(Sent(), (Strings{"^F", "^F", "^F"}));
    EXPECT_EQ(mc->Display().LabelFEY(), "-.7");
    EXPECT_EQ(mc->Display().LabelFEX(), " 0");
    mc->Display().SetMode(AxisDisplay::Mode::Position);
    mc->DisplayTick();
    EXPECT_EQ(mc->Display().MaxY(), 0);
}

TEST_F(Display, FollowingErrorsFollowTheMotion) {
    mc->Display().SetMode(AxisDisplay::Mode::FError);
    Engine().Command("I122=20 #1J+");
    Engine().Advance(50);
    mc->DisplayTick();
    EXPECT_GT(LeadNum(mc->Display().Text(0)), 0);
    Engine().Command("#1J/");
    Engine().Advance(50);
    mc->DisplayTick();
    EXPECT_EQ(mc->Display().Text(0), "000.00");
    EXPECT_GT(mc->Display().MaxX(), 0);
}

TEST_F(Display, ZBarScale) {
    LimitsRec lim;
    lim.PosLim[2] = 150, lim.NegLim[2] = -250;
    EXPECT_DOUBLE_EQ(*ZBarScale(lim), 1680.0 / 150 + 250);
    lim.PosLim[2] = 0.4; // rounds to 0
    EXPECT_FALSE(ZBarScale(lim).has_value());

    host.controlReply = "0 0 -40 0 0 0 0 0"; // Z -4 at R = 10
    mc->DisplayTick();
    const double bar = mc->Display().ZBarLength();
    EXPECT_DOUBLE_EQ(bar, -4 * (1680.0 / 150 + 250));
    host.limits.PosLim[2] = 0.4;
    host.controlReply = "0 0 -80 0 0 0 0 0";
    mc->DisplayTick();
    EXPECT_EQ(mc->Display().ZBarLength(), bar); // stays where it is
}

TEST_F(Display, PlotsIntoThePictureMirroredWithTheFrontReference) {
    host.controlReply = "100 -100 0 0 0 0 0 0"; // X 10, Y at the negative limit -10
    mc->DisplayTick();
    ASSERT_EQ(sink.circles.size(), 1u);
    EXPECT_DOUBLE_EQ(sink.circles[0].y, -10);
    EXPECT_EQ(sink.circles[0].colour, host.plotColour);

    host.frontRef = true;
    host.plotColour = Rgb{255, 0, 0};
    mc->DisplayTick();
    const PictureScale s = mc->DynXY().Scale();
    EXPECT_NEAR(sink.circles[1].y, s.bottom, 25); // near the bottom, inside the picture
    EXPECT_LT(sink.circles[1].y, s.bottom);
    EXPECT_EQ(sink.circles[1].colour, (Rgb{255, 0, 0}));
}

TEST_F(ManualFixture, PictureHoldsTheTableAndTheFieldMarks) {
    host.offsets.rows[1] = {10, 20, 0};
    host.offsets.rows[2] = {0, 400, 0};
    host.offsets.rows[3] = {2500, 400, 0};
    mc->DynXY().Clear();
    EXPECT_DOUBLE_EQ(sink.scale.left, -420);
    EXPECT_DOUBLE_EQ(sink.scale.bottom, 3220);
    ASSERT_EQ(sink.texts.size(), 4u);
    EXPECT_EQ(sink.texts[0].text, "N/S"); // opens to the right of (10, 420)
    EXPECT_DOUBLE_EQ(sink.texts[0].x, 30);
    EXPECT_DOUBLE_EQ(sink.texts[0].y, 440);
    EXPECT_EQ(sink.texts[1].text, "A"); // opens to the left of (2510, 420)
    EXPECT_DOUBLE_EQ(sink.texts[1].x, 2510 - 20 - 60);
    // The mark's lines: 100 to the right and 100 down from the point.
    const std::array<double, 4> right{10, 420, 110, 420}, down{10, 420, 10, 520};
    EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), right), sink.lines.end());
    EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), down), sink.lines.end());
}

TEST_F(ManualFixture, ClickSetsTheTargetAndMoveGoesThere) {
    Boxes(0, "30", "0", "0");
    Boxes(1, "12", "0", "0");
    Sent();
    mc->DynXY().Click(1234.5, 800, true);
    EXPECT_EQ(mc->DynXY().DynX(), "1234.5");
    EXPECT_EQ(mc->DynXY().DynY(), "800.0");
    EXPECT_EQ(Sent(), (Strings{kStop, kStop, kStop, kStop})); // one stop per changed caption
    ASSERT_EQ(sink.circles.size(), 2u);
    EXPECT_EQ(sink.circles[0].colour, kPictureBack); // the old target is erased first
    EXPECT_DOUBLE_EQ(sink.circles[1].x, 1234.5);

    mc->DynXY().Move();
    EXPECT_EQ(Sent(), (Strings{"I122= 5.0000001", "I222= 2.00000004", "&1%100#1J= 12345",
                               "&1%100#2J= 8000"}));
    Engine().Advance(5000);
    EXPECT_DOUBLE_EQ(Engine().Motor(1).pos, 12345);
    EXPECT_DOUBLE_EQ(Engine().Motor(2).pos, 8000);

    mc->DynXY().Click(0, 0, false); // any other button redraws the picture
    EXPECT_EQ(sink.clears, 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ManualFixture, FrontReferenceClickNearTheTopIsNearThePositiveLimit) {
    host.frontRef = true;
    mc->DynXY().Click(0, -25, true);
    EXPECT_NEAR(LeadNum(mc->DynXY().DynY()), 3200, 25);
}

} // namespace
} // namespace kvn::test
