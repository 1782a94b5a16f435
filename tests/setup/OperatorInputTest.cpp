// Operator input on the set-up pages: typing mistakes refused instead of read as their
// leading number, controller error replies told with number and meaning, and edits still
// pending when the window closes saved.
#include <gtest/gtest.h>

#include <optional>

#include "SetupPagesFixture.h"
#include "compiler/CompilerSession.h"
#include "platform/AtomicFile.h"
#include "setup/ControllerErrors.h"
#include "setup/CorrectorTable.h"
#include "setup/NumberInput.h"
#include "setup/SetupPages.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

// An empty value means StrictNum must refuse the text.
struct StrictCase {
    const char* text;
    std::optional<double> value;
};

TEST(StrictNum, ReadsOnlyTextThatIsWhollyANumber) {
    // Spaces around the number, a bare leading or trailing point, E or D exponents and &H hex are
    // accepted. A second sign, a lone point or &H, a comma decimal, a dangling exponent or
    // anything after the number is refused, as in "25O0" with its letter O.
    const StrictCase cases[] = {{" 25", 25},
                                {"-2.5 ", -2.5},
                                {".5", 0.5},
                                {"5.", 5},
                                {"+1E3", 1000},
                                {"1d-2", 0.01},
                                {"&H1F", 31},
                                {"25O0", std::nullopt},
                                {"12 5", std::nullopt},
                                {"abc", std::nullopt},
                                {"", std::nullopt},
                                {"1E", std::nullopt},
                                {"--1", std::nullopt},
                                {".", std::nullopt},
                                {"&H", std::nullopt},
                                {"2,5", std::nullopt}};
    for (const auto& c : cases) {
        const auto v = StrictNum(c.text);
        // ASSERT stops at the first case whose acceptance differs, before *c.value could be read
        // on an empty optional.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

TEST(NumberInput, ExpressionBoxesTakeWholeCalculationsOnly) {
    // An empty box is accepted. Unbalanced brackets, a trailing operator, an unknown name and
    // division by zero are refused.
    for (const char* ok : {"100+25", " ABS(-3)*2 ", "", "(1+2)/4"})
        EXPECT_FALSE(ExpressionRefusal(ok, "1").has_value()) << ok;
    for (const char* bad : {"25O0", "(1+2", "100+", "X+1", "1/0"})
        EXPECT_TRUE(ExpressionRefusal(bad, "1").has_value()) << bad;
    // The second argument is the stored value named in the message, with its leading space
    // trimmed: " 125" appears as 125.
    EXPECT_EQ(*ExpressionRefusal("25O0", " 125"),
              "\"25O0\" is not a number or a calculation.\n\nIt keeps 125.");
}

TEST(ControllerErrors, NumberAndMeaning) {
    // A reply must read ERR followed by digits, optionally after a bell character. Bare digits or
    // ERR without digits give no number.
    EXPECT_EQ(ErrorReplyNumber("\aERR020"), 20);
    EXPECT_EQ(ErrorReplyNumber("ERR001"), 1);
    EXPECT_EQ(ErrorReplyNumber("20"), std::nullopt);
    EXPECT_EQ(ErrorReplyNumber("\aERRX"), std::nullopt);

    struct Case {
        PmacErrorState pending;
        const char* shown;
    };
    // Known numbers get a meaning and unknown ones show the raw reply. A pending error whose text
    // is not an ERR reply is shown by its text alone, without its trailing number. No pending
    // error shows nothing.
    const Case cases[] = {
        {{"ERR003 3", 3}, "Error 3: unrecognised command"},
        {{"ERR001 1", 1}, "Error 1: command not allowed while a program runs"},
        {{"ERR020 20", 20}, "Error 20: buffer full or not open"},
        {{"ERR017 17", 17}, "Error 17 (reply ERR017)"},
        {{"Timeout 3", 3}, "Communication error: Timeout"}, // the link's own 3 is no ERR003
        {{"Connection lost 2", 2}, "Communication error: Connection lost"},
        {{"", 0}, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(PendingErrorText(c.pending), c.shown) << c.pending.PmacError;
}

class OperatorInputTest : public test::SetupPagesFixture {
  protected:
    // Returns the newest prompt only if one was added since before; otherwise null.
    const ScriptedPrompts::Prompt* LastPrompt(size_t before) const {
        return prompts_.Asked().size() > before ? &prompts_.Asked().back() : nullptr;
    }
    std::string Read(const char* file) {
        return ReadWholeFile((home_ / file).string()).value_or("<none>");
    }
};

TEST_F(OperatorInputTest, NumberCellsRefuseTextThatIsNoNumber) {
    struct Case {
        SetupGrid grid;
        int col;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {SetupGrid::Tools, 1, "VERTICAL", true}, // the kind column is text
        {SetupGrid::Tools, 5, "25O0", false},
        {SetupGrid::Tools, 5, "", true}, // an empty cell reads as 0
        {SetupGrid::Offsets, 2, "12,5", false},
        {SetupGrid::Offsets, 2, "-12.5", true},
        {SetupGrid::Limits, 1, "XPosVel", true}, // the hidden name columns
        {SetupGrid::Limits, 4, "abc", false},
        {SetupGrid::Correctors, 2, ".01", true},
        {SetupGrid::Servos, 1, "61000", true},
        {SetupGrid::Servos, 1, "abc", false},
        {SetupGrid::Servos, 1, "", false}, // "I130=" alone is no setting
    };
    for (const auto& c : cases) {
        // Each refused text must add exactly one prompt and each accepted text none. The fourth
        // CellTyped argument is the value the cell keeps, named in the refusal.
        const size_t before = prompts_.Asked().size();
        EXPECT_EQ(pages_->CellTyped(c.grid, c.col, c.text, "2500"), c.accepted) << c.text;
        EXPECT_EQ(prompts_.Asked().size(), before + (c.accepted ? 0 : 1)) << c.text;
    }
    const size_t before = prompts_.Asked().size();
    pages_->CellTyped(SetupGrid::Tools, 5, "25O0", "2500");
    const auto* p = LastPrompt(before);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title, "Tool Offsets");
    EXPECT_EQ(p->text, "\"25O0\" is not a number.\n\nIt keeps 2500.");
    EXPECT_TRUE(station_->Poll().MessagePollActive()) << "the poll runs again after the message";
}

TEST_F(OperatorInputTest, BoxesRefuseTextThatIsNoNumberAndKeepTheStoredValue) {
    // These two boxes are first given stored values: 40, and 125 from the calculation 100+25.
    pages_->BoxLeft("HorizontalDrillVelocity", "40");
    pages_->BoxLeft("HorizontalHeadSize", "100+25");
    const size_t sentBefore = sent_.size(), asked = prompts_.Asked().size();

    pages_->BoxChanged("HorizontalDrillVelocity", "25O0"); // as typed, before leaving
    // Leaving with refused text returns the stored 40, and the ini and the compiler's machine data
    // still hold 40.
    EXPECT_EQ(pages_->BoxLeft("HorizontalDrillVelocity", "25O0"), "40");
    EXPECT_EQ(ReadIni("MachineData", "HorizontalDrillVelocity"), "40");
    EXPECT_EQ(station_->Setup().MachineData().drillVelocity, "40") << "the compiler reads 40 again";
    // The calculation box keeps its stored 125 as well.
    EXPECT_EQ(LeadNum(pages_->BoxLeft("HorizontalHeadSize", "25O0")), 125);
    // ToolClearance is not set here, so the refused text must give back whatever the ini already
    // holds.
    EXPECT_EQ(pages_->BoxLeft("ToolClearance", "3O"), ReadIni("MachineData", "ToolClearance"));
    EXPECT_EQ(sent_.size(), sentBefore) << "no P31= for a refused box";
    // Three refusals give three prompts, the first titled after the page that holds the drill
    // velocity box.
    ASSERT_EQ(prompts_.Asked().size(), asked + 3);
    EXPECT_EQ(prompts_.Asked()[asked].title, "Additional Horizontal Drilling Parameters");
    EXPECT_EQ(prompts_.Asked()[asked].text, "\"25O0\" is not a number.\n\nIt keeps 40.");
}

TEST_F(OperatorInputTest, ControllerErrorRepliesToSetUpCommandsAreTold) {
    // A value that reached the table without being typed (a grid file), refused by the
    // controller: the operator hears which command and why, and the poll no failure.
    Grid& servo = pages_->ServoPars();
    // Cell (3,2) goes out as I230 and cell (1,1) as I119, as the prompt text and the engine check
    // below show.
    servo.SetText(3, 2, "abc");
    pages_->ServoCellChanged(3, 2);
    servo.SetText(1, 1, "7");
    pages_->ServoCellChanged(1, 1);
    const size_t asked = prompts_.Asked().size();
    pages_->ServoApply();
    ASSERT_EQ(prompts_.Asked().size(), asked + 1);
    EXPECT_EQ(prompts_.Asked().back().title, "Machine Servos");
    EXPECT_EQ(prompts_.Asked().back().text,
              "The controller refused:\n\nI230=abc   Error 3: unrecognised command\n");
    EXPECT_EQ(Engine().Var('I', 119), 7) << "the other cell went out";
    EXPECT_EQ(link_->Errors().PmacErrNum, 0);

    // Nothing refused, nothing told.
    servo.SetText(3, 2, "61000");
    pages_->ServoCellChanged(3, 2);
    pages_->ServoApply();
    // The prompt count is unchanged, since a run with no refusal asks nothing.
    EXPECT_EQ(prompts_.Asked().size(), asked + 1);
}

TEST_F(OperatorInputTest, IntervalsTakeDecimalsAndRefuseText) {
    Grid& corr = pages_->XYCorr();
    // An interval of 12.5 fills the column with its multiples, each with a leading space: row 1 "
    // 12.5", row 3 " 37.5".
    EXPECT_TRUE(pages_->IntervalApply(kColXInterval, "12.5"));
    EXPECT_EQ(corr.Text(1, kColXInterval), " 12.5");
    EXPECT_EQ(corr.Text(3, kColXInterval), " 37.5");

    const size_t asked = prompts_.Asked().size();
    EXPECT_FALSE(pages_->IntervalApply(kColYInterval, "5O"));
    // A refused interval leaves the column empty and asks one prompt titled after the column.
    EXPECT_EQ(corr.Text(1, kColYInterval), "");
    ASSERT_EQ(prompts_.Asked().size(), asked + 1);
    EXPECT_EQ(prompts_.Asked().back().title, "Y Interval");

    struct Step {
        const char* text;
        int step;
        const char* result;
    };
    // IntervalStep adds step to the value but stays within 1 to 100000, so "1" minus 1 stays "1"
    // and "100000" plus 1 stays "100000".
    for (const Step s : {Step{"12.5", 1, "13.5"}, Step{"50", -1, "49"}, Step{"1", -1, "1"},
                         Step{"100000", 1, "100000"}})
        EXPECT_EQ(SetupPages::IntervalStep(s.text, s.step), s.result) << s.text << s.step;
}

TEST_F(OperatorInputTest, PendingEditsAreSavedAtCloseAndOnlyThose) {
    // Nothing edited: closing writes and sends nothing.
    const std::string tools = Read("ToolOffsets");
    const size_t quiet = sent_.size();
    pages_->SavePending();
    EXPECT_EQ(sent_.size(), quiet);

    pages_->ToolPars().SetText(1, 5, "8.5"); // confirmed with Enter, never left
    pages_->ToolChange();
    pages_->MacOfs().SetText(2, 1, "701");
    pages_->OffsetsChange();
    pages_->XYCorr().SetText(1, kColXCorr, ".02");
    pages_->CorrectorsChange();
    station_->Setup().LimitsCells().SetText(1, 4, "30");
    pages_->LimitsChange();
    pages_->ServoPars().SetText(1, 1, "3");
    pages_->ServoCellChanged(1, 1);
    // One SavePending writes every grid edited since it last ran and sends the limits to the
    // controller.
    pages_->SavePending();

    EXPECT_NE(Read("ToolOffsets"), tools);
    EXPECT_DOUBLE_EQ(station_->Compiler().Machine().tools[1].Diameter, 8.5);
    EXPECT_DOUBLE_EQ(station_->Compiler().Machine().offsets.X(2), 701);
    EXPECT_NE(Read("XYCorrectors").find(".02"), std::string::npos);
    EXPECT_NE(Read("MachineLimits").find("30"), std::string::npos);
    EXPECT_NE(Read("ServoPars").find("3"), std::string::npos);
    // I116 must equal the limit 30 times the axis 0 resolution times 0.016666667.
    EXPECT_NEAR(Engine().Var('I', 116), 30 * station_->Setup().Resolution(0) * 0.016666667, 1e-6)
        << "the limits went out as on leaving the grid";

    // Saved once: a second close has nothing left to do.
    const size_t after = sent_.size();
    pages_->SavePending();
    EXPECT_EQ(sent_.size(), after);
}

} // namespace
} // namespace kvn
