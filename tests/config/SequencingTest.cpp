/*
 * Checks that the sequencing setting reads Shortest only for that word, in any case and with
 * trailing blanks, and reads Exact for everything else, including a missing file, an empty value
 * and other words. WriteSequencing stores the word Shortest, and ParseSequencing rejects a mere
 * prefix.
 */
#include <gtest/gtest.h>

#include "config/Config.h"
#include "config/Settings.h"
#include "platform/TempDir.h"

namespace kvn {
namespace {

TEST(Sequencing, ExactUnlessTheKeySaysShortest) {
    test::TempDir home;
    SetAppDir(home.Dir());
    EXPECT_EQ(ReadSequencing(), Sequencing::Exact) << "no file";
    const std::pair<const char*, Sequencing> cases[] = {
        {"Shortest", Sequencing::Shortest},
        {"SHORTEST ", Sequencing::Shortest},
        {"Exact", Sequencing::Exact},
        {"Fastest", Sequencing::Exact},
        {"", Sequencing::Exact},
    };
    for (const auto& [text, expected] : cases) {
        home.Write("KVN.INI", std::string("[Optimizer]\nSequencing=") + text + "\n");
        EXPECT_EQ(ReadSequencing(), expected) << '"' << text << '"';
    }
    WriteSequencing(Sequencing::Shortest);
    EXPECT_EQ(ReadIni("Optimizer", "Sequencing"), "Shortest");
    EXPECT_FALSE(ParseSequencing("short"));
}

} // namespace
} // namespace kvn
