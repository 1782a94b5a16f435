// What a plant job request must hold, and who may send it.
#include <gtest/gtest.h>

#include "share/JobRequests.h"

namespace kvn::test {
namespace {

// Each case either parses, and then gives the expected program, count and start, or fails with a
// reason that contains the given text.
TEST(JobRequestTest, ParsesWhatARequestMayHoldAndNamesWhatIsWrong) {
    struct Case {
        const char* payload;
        bool ok;
        const char* whyOrProgram; // the program when ok, else a part of the reason
        // When the payload leaves count or start out, the parser must fill in these defaults.
        int count = 1;
        bool start = true;
    };
    // A count is accepted only as a whole JSON number from 1 to 50. start must be a boolean and
    // field must be a string. The program must be present and not empty, and the top level must be
    // an object.
    const Case cases[] = {
        {R"({"program":"DOOR"})", true, "DOOR"},
        {R"({"id":7,"program":"DOOR","field":" s ","count":3,"start":false})", true, "DOOR", 3,
         false},
        {R"({"program":"DOOR","count":50})", true, "DOOR", 50},
        {R"({"program":"DOOR","count":0})", false, "\"count\""},
        {R"({"program":"DOOR","count":51})", false, "\"count\""},
        {R"({"program":"DOOR","count":1.5})", false, "\"count\""},
        {R"({"program":"DOOR","count":"2"})", false, "\"count\""},
        {R"({"program":"DOOR","start":"yes"})", false, "\"start\""},
        {R"({"program":"DOOR","field":3})", false, "\"field\""},
        {R"({"program":""})", false, "names no program"},
        {R"({"name":"DOOR"})", false, "names no program"},
        {R"(["DOOR"])", false, "not a JSON object"},
        {"DOOR", false, "not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto r = ParseJobRequest(c.payload, &why);
        // The payload and the reason are printed, so a failing case names itself.
        ASSERT_EQ(r.has_value(), c.ok) << c.payload << ": " << why;
        if (!c.ok) {
            EXPECT_NE(why.find(c.whyOrProgram), std::string::npos) << c.payload << ": " << why;
            continue;
        }
        EXPECT_EQ(r->program, c.whyOrProgram) << c.payload;
        EXPECT_EQ(r->count, c.count) << c.payload;
        EXPECT_EQ(r->start, c.start) << c.payload;
    }
    // The reason pointer may be null. A numeric id comes back as the text "7", and field is
    // trimmed of its spaces.
    const auto numbered = ParseJobRequest(R"({"id":7,"program":"DOOR","field":" s "})", nullptr);
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->id, "7");
    EXPECT_EQ(numbered->field, "s"); // the letter's case is the label's business
}

TEST(JobRequestTest, OnlyTheNamedPlantUserIsASender) {
    using Props = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        Props props;
        std::string user;
        const char* problem; // "" accepted
    };
    // Unrelated properties are ignored. A repeated user property is fine while it repeats the same
    // value and refused when it differs. The name must match exactly, so "Plant" and an empty user
    // are refused. An empty configured user is its own problem.
    const Case cases[] = {
        {{{"user", "plant"}}, "plant", ""},
        {{{"trace", "x"}, {"user", "plant"}, {"user", "plant"}}, "plant", ""},
        {{{"user", "Plant"}}, "plant", "is not the plant user"},
        {{{"user", "plant"}, {"user", "mes2"}}, "plant", "more than one sender"},
        {{{"sender", "plant"}}, "plant", "names no sender"},
        {{}, "plant", "names no sender"},
        {{{"user", ""}}, "plant", "is not the plant user"},
        {{{"user", "plant"}}, "", "no plant user is named"},
    };
    for (const Case& c : cases) {
        const std::string problem = SenderProblem(c.props, c.user);
        // An empty problem text means the sender is accepted.
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "") << c.user;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

} // namespace
} // namespace kvn::test
