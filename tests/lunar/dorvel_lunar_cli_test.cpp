// The command-line tool dorvel-lunar, run from the program directory.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct ToolRun {
    // Status stays -1 when the tool could not be started or did not exit normally.
    int Status = -1;
    std::string Output;
};

// The DORVEL_DIST_DIR environment variable chooses the program directory. Without it, the current
// directory is used.
std::string DistDir() {
    const char* dist = std::getenv("DORVEL_DIST_DIR");
    return dist ? dist : ".";
}

// Runs the tool of a program directory with the arguments; captures standard
// output, or standard error when errorsOnly is set.
ToolRun RunTool(const std::string& args, bool errorsOnly = false, const std::string& dir = DistDir()) {
    // Only the tool's path is quoted. The arguments go to the shell unquoted, so a space in args
    // splits it into separate arguments.
    const std::string tool = dir + "/dorvel-lunar";
    // The redirection order matters. "2>&1" first points standard error at the pipe, and only then
    // is standard output sent to /dev/null; the other order would discard both.
    const std::string command = "'" + tool + "' " + args + (errorsOnly ? " 2>&1 >/dev/null" : " 2>/dev/null");
    ToolRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
    const int status = pclose(pipe);
    // A run ended by a signal has no exit status and reports -1.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct BadInput {
    const char* Name;
    const char* Args;
};

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, OneLineOnStandardErrorAndStatus2) {
    const ToolRun run = RunTool(GetParam().Args, true);
    EXPECT_EQ(run.Status, 2);
    ASSERT_FALSE(run.Output.empty());
    // Exactly one newline, as the last character, means the message is a single line.
    EXPECT_EQ(run.Output.find('\n'), run.Output.size() - 1) << run.Output;
}

// Every argument list here must be refused with status 2. This includes ranges given backwards or
// reaching past 2100, options given twice or left without their value, and lunar dates that do not
// exist.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, testing::Values(
    BadInput{"malformed", "2024/02/10"},
    BadInput{"letters", "abc"},
    BadInput{"month_13", "2024-13-01"},
    BadInput{"no_feb_29", "2023-02-29"},
    BadInput{"year_2101", "2101-01-01"},
    BadInput{"year_0", "0000-06-01"},
    BadInput{"trailing_text", "2024-02-10x"},
    BadInput{"two_dates", "2024-02-10 2024-02-11"},
    BadInput{"unknown_option", "--week"},
    BadInput{"month_missing", "--month"},
    BadInput{"month_with_day", "--month 2024-02-10"},
    BadInput{"month_both_week_starts", "--month 2024-02 --monday --sunday"},
    BadInput{"month_only_week_start", "--month --monday"},
    BadInput{"tsv_one_date", "--tsv 2024-01-01"},
    BadInput{"tsv_backwards", "--tsv 2024-02-02 2024-02-01"},
    BadInput{"tsv_beyond", "--tsv 2100-12-01 2101-01-01"},
    BadInput{"ics_one_date", "--ics 2024-01-01"},
    BadInput{"ics_backwards", "--ics 2024-02-02 2024-02-01"},
    BadInput{"ics_bad_date", "--ics 2024-02-30 2024-03-01"},
    BadInput{"lunar_missing", "--lunar"},
    BadInput{"lunar_two_dates", "--lunar 2024-01-01 2024-01-02"},
    BadInput{"lunar_leap_twice", "--lunar 2023-02-01 --leap --leap"},
    BadInput{"lunar_no_leap_month", "--lunar 2024-02-01 --leap"},
    BadInput{"lunar_other_leap_month", "--lunar 2023-03-01 --leap"},
    BadInput{"lunar_day_30_of_29", "--lunar 2024-01-30"},
    BadInput{"lunar_month_13", "--lunar 2024-13-01"},
    BadInput{"lunar_day_31", "--lunar 2024-01-31"},
    BadInput{"lunar_beyond_2100", "--lunar 2100-12-02"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.Name); });

TEST(DorvelLunarCli, CardOfADay) {
    const ToolRun run = RunTool("2024-02-10");
    ASSERT_EQ(run.Status, 0);
    // Each card line has the form label：value\n, so the search includes the newline to pin the
    // whole value.
    EXPECT_NE(run.Output.find("公历：2024年2月10日 星期六\n"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("农历：2024年正月初一\n"), std::string::npos);
    EXPECT_NE(run.Output.find("干支：甲辰年 丙寅月 甲辰日\n"), std::string::npos);
    EXPECT_NE(run.Output.find("生肖：龙\n"), std::string::npos);
    EXPECT_NE(run.Output.find("节日：春节\n"), std::string::npos);
    // A year with no era text prints no 纪年 line at all.
    EXPECT_EQ(run.Output.find("纪年"), std::string::npos);

    const ToolRun leap = RunTool("2023-03-22");
    EXPECT_NE(leap.Output.find("农历：2023年闰二月初一\n"), std::string::npos) << leap.Output;
    const ToolRun old = RunTool("1900-01-31");
    EXPECT_NE(old.Output.find("纪年：[清]德宗 爱新觉罗载湉 光绪26年\n"), std::string::npos) << old.Output;
    const ToolRun term = RunTool("2024-02-04");
    EXPECT_NE(term.Output.find("节气：立春\n"), std::string::npos) << term.Output;
    // With no date argument the tool describes today and succeeds.
    EXPECT_EQ(RunTool("").Status, 0) << "today";
}

TEST(DorvelLunarCli, MonthGrid) {
    const ToolRun run = RunTool("--month 2024-02");
    // Each cell is eight columns wide, with the number right-aligned in the first four. The week
    // starts on Sunday unless told otherwise.
    ASSERT_EQ(run.Status, 0);
    // February 2024 begins on a Thursday: four empty cells, then 1, 2, 3.
    EXPECT_NE(run.Output.find("\n" + std::string(32, ' ') + "   1       2       3\n"), std::string::npos)
        << run.Output;
    // Precedence: the lunar festival over the lunar day, the term over the day.
    EXPECT_NE(run.Output.find("除夕    春节"), std::string::npos);
    EXPECT_NE(run.Output.find("立春"), std::string::npos);
    EXPECT_NE(run.Output.find("元宵节"), std::string::npos);
    EXPECT_NE(run.Output.find("情人节"), std::string::npos);
}

TEST(DorvelLunarCli, TabSeparatedLines) {
    const ToolRun run = RunTool("--tsv 1582-10-04 1582-10-05");
    ASSERT_EQ(run.Status, 0);
    // The header names 16 tab-separated columns. For 1582-10-05 the tool prints the engine's lunar
    // month 2 and day -1 as they are, with an empty cnday.
    EXPECT_EQ(run.Output,
              "date\tlyear\tlmonth\tlday\tcnmonth\tcnday\tterm\tholiday\tcnholiday\tyeargz\tmonthgz\t"
              "daygz\tanimal\tconstellation\tera\toffday\n"
              "1582-10-04\t1582\t9\t18\t九月\t十八\t\t\t\t壬午\t庚戌\t癸酉\t马\t天秤\t[明]神宗 朱翊钧 万历10年\t\n"
              "1582-10-05\t1582\t2\t-1\t二月\t\t\t\t\t壬午\t庚戌\t甲戌\t马\t天秤\t[明]神宗 朱翊钧 万历10年\t\n");
    const ToolRun leap = RunTool("--tsv 2033-12-22 2033-12-22");
    // A leap month prints as a negative lmonth, here -11.
    EXPECT_NE(leap.Output.find("\n2033-12-22\t2033\t-11\t1\t闰十一\t初一\t\t"), std::string::npos)
        << leap.Output;
    // The last column: 班 on the Sunday worked before 春节, 休 through the break.
    const ToolRun spring = RunTool("--tsv 2024-02-04 2024-02-10");
    EXPECT_NE(spring.Output.find("\n2024-02-04\t2023\t12\t25\t腊月\t廿五\t立春\t\t\t甲辰\t丙寅\t戊戌\t兔\t宝瓶\t\t班\n"),
              std::string::npos)
        << spring.Output;
    // 2024-02-05 is an ordinary day, so its line ends with an empty offday field just before the
    // next date.
    EXPECT_NE(spring.Output.find("\t宝瓶\t\t\n2024-02-06\t"), std::string::npos) << "an ordinary day ends in an empty field";
    EXPECT_NE(spring.Output.find("\t宝瓶\t\t休\n"), std::string::npos);
}

TEST(DorvelLunarCli, LunarDateLookUp) {
    const ToolRun lantern = RunTool("--lunar 2024-01-15");
    EXPECT_EQ(lantern.Status, 0);
    // rfind with position 0 tests that the output starts with these two lines.
    EXPECT_EQ(lantern.Output.rfind("公历：2024年2月24日 星期六\n农历：2024年正月十五\n", 0), 0u) << lantern.Output;
    const ToolRun leap = RunTool("--lunar 2023-02-01 --leap");
    EXPECT_EQ(leap.Output.rfind("公历：2023年3月22日 星期三\n农历：2023年闰二月初一\n", 0), 0u) << leap.Output;
    EXPECT_EQ(RunTool("--leap --lunar 2023-02-01").Status, 2) << "--leap belongs after --lunar";
    // The message says why the date does not exist.
    EXPECT_EQ(RunTool("--lunar 2024-02-01 --leap", true).Output, "dorvel-lunar: 农历2024年没有闰月，也就没有闰二月\n");
    EXPECT_EQ(RunTool("--lunar 2023-03-01 --leap", true).Output,
              "dorvel-lunar: 农历2023年的闰月是闰二月，没有闰三月\n");
    EXPECT_EQ(RunTool("--lunar 2024-01-30", true).Output, "dorvel-lunar: 农历2024年正月只有 29 天，没有三十\n");
    EXPECT_NE(RunTool("--lunar 2024-13-01", true).Output.find("农历月份为 1 至 12"), std::string::npos);
}

TEST(DorvelLunarCli, OffDaysOnTheCard) {
    // A worked Sunday prints 调休上班 on the card, where the table writes 班.
    EXPECT_NE(RunTool("2024-02-18").Output.find("\n假日：调休上班\n"), std::string::npos) << "a Sunday worked";
    EXPECT_NE(RunTool("2024-02-12").Output.find("\n假日：休\n"), std::string::npos);
    EXPECT_EQ(RunTool("2024-02-19").Output.find("假日"), std::string::npos);
}

// A program directory of its own, with the tool and a user's holidays file.
class UserFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so pattern then holds the created
        // directory's name.
        char pattern[] = "/tmp/dorvel-lunar-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        std::filesystem::copy_file(DistDir() + "/dorvel-lunar", Dir + "/dorvel-lunar");
        std::filesystem::create_directory(Dir + "/Data"); // found whatever its letter case
    }
    // The directory is removed with everything written into it.
    void TearDown() override { std::filesystem::remove_all(Dir); }
    void Write(const std::string& text, const std::string& name = "holidays.ini") {
        // Binary mode writes the text byte for byte, so "\r\n" and a byte-order mark reach the
        // tool unchanged.
        std::ofstream(Dir + "/Data/" + name, std::ios::binary) << text;
    }
    std::string Dir;
};

TEST_F(UserFileTest, AddsAndOverridesDays) {
    // The file mixes a comment line, a new day, an override of a built-in day, a malformed fourth
    // line and a value followed by a # comment.
    Write("# 2027 年\n2027-02-06 休\n2024-02-18 休\nnonsense\n2027-02-07 班 # 调休\n");
    const ToolRun tsv = RunTool("--tsv 2027-02-06 2027-02-07", false, Dir);
    EXPECT_EQ(tsv.Status, 0);
    EXPECT_NE(tsv.Output.find("\t休\n2027-02-07\t"), std::string::npos) << tsv.Output;
    EXPECT_TRUE(tsv.Output.ends_with("\t班\n")) << tsv.Output;
    // The user's 休 replaces the built-in 班 for 2024-02-18.
    EXPECT_NE(RunTool("2024-02-18", false, Dir).Output.find("假日：休\n"), std::string::npos);
    const ToolRun warning = RunTool("2024-02-18", true, Dir);
    // The malformed line is reported by file name and line number on standard error.
    EXPECT_NE(warning.Output.find("holidays.ini 第 4 行"), std::string::npos) << warning.Output;
    EXPECT_EQ(warning.Status, 0) << "a bad line is no failure of the command";
}

// The month grid starts its weeks as the calendar does (data\options.ini), unless
// told otherwise. February 2026 begins on a Sunday.
TEST_F(UserFileTest, MonthGridFollowsTheWeekStart) {
    const std::string sundayHeader = "   日      一      二      三      四      五      六\n";
    const std::string mondayHeader = "   一      二      三      四      五      六      日\n";
    const std::string sundayFirstRow = "\n   1       2       3       4       5       6       7\n";
    // With a Monday start, 2026-02-01 takes the seventh cell, after six empty cells of eight
    // columns: 48 spaces.
    const std::string mondayFirstRow = "\n" + std::string(48, ' ') + "   1\n";
    const auto check = [&](const std::string& args, bool monday) {
        const ToolRun run = RunTool("--month 2026-02" + args, false, Dir);
        ASSERT_EQ(run.Status, 0);
        EXPECT_NE(run.Output.find(monday ? mondayHeader : sundayHeader), std::string::npos) << args << run.Output;
        EXPECT_NE(run.Output.find(monday ? mondayFirstRow : sundayFirstRow), std::string::npos) << args << run.Output;
    };
    check("", false);
    check(" --monday", true);
    // CRLF line ends, other keys, spaces around the key and value, and a key in a different letter
    // case must not stop the value 1 from choosing Monday.
    Write("# 选项\r\nOther=x\r\n weekstart = 1 \r\n", "options.ini");
    check("", true);
    // A command-line option overrides the options file.
    check(" --sunday", false);
    check(" --monday", true);
    // A UTF-8 byte-order mark before the key is skipped, and 0 brings back Sunday.
    Write("\xEF\xBB\xBFWeekStart=0\n", "options.ini");
    check("", false);
}

// The card names the user's dates of data\anniversaries.ini that fall on the day.
TEST_F(UserFileTest, CardNamesTheUsersDates) {
    Write("农历 08-06 妈妈生日\n公历 09-08 开学\n坏的一行\n公历 02-29 四年一次\n", "anniversaries.ini");
    const ToolRun card = RunTool("2024-09-08", false, Dir); // 八月初六
    EXPECT_EQ(card.Status, 0);
    // Several dates on one day are joined with 、 in file order.
    EXPECT_NE(card.Output.find("\n纪念日：妈妈生日、开学\n"), std::string::npos) << card.Output;
    // In a year without February 29, a 公历 02-29 entry is named on February 28.
    EXPECT_NE(RunTool("2025-02-28", false, Dir).Output.find("\n纪念日：四年一次\n"), std::string::npos);
    EXPECT_EQ(RunTool("2024-09-09", false, Dir).Output.find("纪念日"), std::string::npos);
    const ToolRun warning = RunTool("2024-09-08", true, Dir);
    EXPECT_NE(warning.Output.find("anniversaries.ini 第 3 行"), std::string::npos) << warning.Output;
    // A file too large to be such a list is left aside, with a word.
    Write("公历 09-08 开学\n" + std::string(1 << 20, '#'), "anniversaries.ini");
    EXPECT_EQ(RunTool("2024-09-08", false, Dir).Output.find("纪念日"), std::string::npos);
    EXPECT_NE(RunTool("2024-09-08", true, Dir).Output.find("无法读取"), std::string::npos);
}

TEST_F(UserFileTest, UnreadableFileLeavesTheBuiltInTable) {
    // A directory cannot be read as the file. The tool must keep its built-in table, still print
    // 调休上班 and warn, and still exit with status 0.
    std::filesystem::create_directory(Dir + "/Data/holidays.ini"); // a folder where the file should be
    const ToolRun card = RunTool("2024-02-18", false, Dir);
    EXPECT_EQ(card.Status, 0);
    EXPECT_NE(card.Output.find("假日：调休上班\n"), std::string::npos);
    EXPECT_NE(RunTool("2024-02-18", true, Dir).Output.find("无法读取"), std::string::npos);
}

} // namespace
