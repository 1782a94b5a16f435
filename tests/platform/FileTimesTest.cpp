#include "platform/FileTimes.h"

#include <gtest/gtest.h>

#include "platform/TempDir.h"

namespace kvn {
namespace {

TEST(FileTimes, DateNumbersIncreaseByOnePerDay) {
    EXPECT_EQ(Date2Num("01-01-1900"), 0);
    EXPECT_EQ(*Date2Num("03-01-2024") - *Date2Num("02-28-2024"), 2); // a leap year
    EXPECT_EQ(*Date2Num("01-01-2025") - *Date2Num("12-31-2024"), 1);
    EXPECT_LT(*Date2Num("12-31-2023"), *Date2Num("01-01-2024"));
}

TEST(FileTimes, RejectsWhatIsNotADateOrTime) {
    for (const char* bad : {"", "2024-01-01", "13-01-2024", "02-30-2024", "1-1-24", "01-01-2024x",
                            "aa-bb-cccc", "01/01/2024"})
        EXPECT_EQ(Date2Num(bad), std::nullopt) << bad;
    for (const char* bad : {"", "24:00:00", "12:60:00", "12:00", "12:00:00 ", "ab:cd:ef"})
        EXPECT_EQ(Time2Num(bad), std::nullopt) << bad;
    EXPECT_EQ(Time2Num("00:00:00"), 0);
    EXPECT_EQ(Time2Num("23:59:59"), 86399);
    EXPECT_EQ(Time2Num("1:02:03"), 3723);
}

TEST(FileTimes, AFreshFileIsModifiedNow) {
    test::TempDir dir;
    const auto before = Moment{*Date2Num(TodayText()), *Time2Num(NowText())};
    const auto m = FileModified(dir.Write("f", "x"));
    const auto after = Moment{*Date2Num(TodayText()), *Time2Num(NowText())};
    ASSERT_TRUE(m);
    // File times come from the kernel's coarse clock, which may lag the wall clock read just
    // before by a few milliseconds: across a second boundary the file is one second older.
    const auto asSeconds = [](const Moment& t) { return t.day * 86400L + t.seconds; };
    EXPECT_LE(asSeconds(before) - 1, asSeconds(*m));
    EXPECT_LE(*m, after);
    EXPECT_EQ(FileModified(dir.File("none")), std::nullopt);
}

} // namespace
} // namespace kvn
