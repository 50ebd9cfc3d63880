// The balance run: its command line, the runs it plays and how they are shared out, the figures,
// the chart and the table, and the built tool playing a small range whole and in two shares.
#include "app/autoplay_balance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app::AutoplaySkill;
using app::BalanceRow;

using Env = std::map<std::string, std::string>;

// Checks the balance tool from the inside out: the command line, the list of runs and its division
// into shares, the figures and reports made from finished rows, and then the built program itself.
// The unit tests work on hand-made options and rows, so their expected figures can be worked out
// on paper. The tool tests start real processes in a temporary folder and compare a range played
// whole with the same range played in two shares. Parse stands in for the process environment with
// a map, where a name not in the map counts as unset.
std::variant<app::BalanceOptions, app::BalanceArgsError> Parse(std::vector<std::string> args,
                                                               const Env& env = {}) {
    return app::ParseBalanceArgs(args, [&env](const std::string& name) {
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

TEST(BalanceArgs, GoodLinesAndTheirComplaints) {
    struct C {
        const char* name;
        std::vector<std::string> args;
        Env env;
        std::string error;  // "" for a good line
        // The expected options in the order the cases list them. A case that stops early expects
        // the tool's own defaults for the rest, which is why a plain line names no numbers.
        int first = 1, last = 30, seeds = 20, jobs = 0, shard = 0, shards = 1;
    };
    // An array element becomes a share by subtracting the array's lowest index: element 4 of 8
    // starting at 1 is share 3 of 8. Without a lowest index 0 is assumed, so element 9 of 8 is
    // refused. An explicit --shard is taken before any of this.
    const std::vector<C> cases = {
        {"the defaults", {"--out", "d"}, {}, ""},
        {"a range", {"--missions", "3-12", "--seeds", "5", "--out=d"}, {}, "", 3, 12, 5},
        {"one mission", {"--missions=27", "--out", "d", "--jobs", "2"}, {}, "", 27, 27, 20, 2},
        {"a share", {"--out", "d", "--shard", "2/5"}, {}, "", 1, 30, 20, 0, 2, 5},
        {"a Slurm array element",
         {"--out", "d"},
         {{"SLURM_ARRAY_TASK_ID", "4"},
          {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_COUNT", "8"}},
         "",
         1,
         30,
         20,
         0,
         3,
         8},
        {"--shard wins over the array",
         {"--out", "d", "--shard", "0/2"},
         {{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_COUNT", "8"}},
         "",
         1,
         30,
         20,
         0,
         0,
         2},
        {"no folder", {"--seeds", "3"}, {}, "balance: --out DIR is needed (try --help)"},
        {"a backwards range",
         {"--missions", "9-3", "--out", "d"},
         {},
         "balance: --missions needs A-B with 1 <= A <= B <= 30, got '9-3'"},
        {"a mission past 30",
         {"--missions", "1-31", "--out", "d"},
         {},
         "balance: --missions needs A-B with 1 <= A <= B <= 30, got '1-31'"},
        {"no seeds",
         {"--seeds", "0", "--out", "d"},
         {},
         "balance: --seeds needs a whole number from 1 to 100000, got '0'"},
        {"a share past the count",
         {"--shard", "2/2", "--out", "d"},
         {},
         "balance: --shard needs I/N with 0 <= I < N, got '2/2'"},
        {"an array element outside its array",
         {"--out", "d"},
         {{"SLURM_ARRAY_TASK_ID", "9"}, {"SLURM_ARRAY_TASK_COUNT", "8"}},
         "balance: SLURM_ARRAY_TASK_ID 9 does not fit SLURM_ARRAY_TASK_MIN 0 and "
         "SLURM_ARRAY_TASK_COUNT 8"},
        {"an unknown word",
         {"--out", "d", "--fast"},
         {},
         "balance: unknown argument '--fast' (try --help)"},
        {"a value missing", {"--out"}, {}, "balance: --out needs a value"},
    };
    for (const C& c : cases) {
        const auto parsed = Parse(c.args, c.env);
        if (!c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<app::BalanceArgsError>(parsed)) << c.name;
            EXPECT_EQ(std::get<app::BalanceArgsError>(parsed).message, c.error) << c.name;
            continue;
        }
        // The message reads the error alternative, which is there only when this check fails. The
        // text is streamed in that case alone, so a good line never reaches the std::get that
        // would throw.
        ASSERT_TRUE(std::holds_alternative<app::BalanceOptions>(parsed))
            << c.name << ": " << std::get<app::BalanceArgsError>(parsed).message;
        const app::BalanceOptions& o = std::get<app::BalanceOptions>(parsed);
        EXPECT_EQ(o.firstMission, c.first) << c.name;
        EXPECT_EQ(o.lastMission, c.last) << c.name;
        EXPECT_EQ(o.seeds, c.seeds) << c.name;
        EXPECT_EQ(o.jobs, c.jobs) << c.name;
        EXPECT_EQ(o.shard, c.shard) << c.name;
        EXPECT_EQ(o.shards, c.shards) << c.name;
    }
    // A request for help comes back as the error alternative too, told apart by its `help` flag,
    // with the usage text as the message.
    const auto help = Parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<app::BalanceArgsError>(help));
    EXPECT_TRUE(std::get<app::BalanceArgsError>(help).help);
    EXPECT_NE(std::get<app::BalanceArgsError>(help).message.find("--missions A-B"),
              std::string::npos);
}

TEST(BalanceJobs, EveryRunOnceAndTheSharesSplitThemWithoutOverlap) {
    app::BalanceOptions o;
    o.firstMission = 4;
    o.lastMission = 6;
    o.seeds = 7;
    const std::vector<app::BalanceJob> all = app::BalanceJobs(o);
    // Three missions, three skills and seven seeds make 63 runs. The first and last entries fix
    // the ends of the order and that seeds count from 1.
    ASSERT_EQ(all.size(), 3u * 3u * 7u);
    EXPECT_EQ(all.front().mission, 4);
    EXPECT_EQ(all.front().skill, AutoplaySkill::Novice);
    EXPECT_EQ(all.front().seed, 1u);
    EXPECT_EQ(all.back().mission, 6);
    EXPECT_EQ(all.back().skill, AutoplaySkill::Expert);
    EXPECT_EQ(all.back().seed, 7u);
    std::set<std::tuple<int, int, unsigned>> seen;
    o.shards = 4;
    // The loop moves the option itself, so each pass lists another share. Since 63 doesn't divide
    // by 4, the shares can't all be equal. An insert that reports false is a run given out twice,
    // and the equal sizes afterwards show that none was left out.
    for (o.shard = 0; o.shard < 4; ++o.shard)
        for (const app::BalanceJob& j : app::BalanceJobs(o))
            EXPECT_TRUE(seen.insert({j.mission, static_cast<int>(j.skill), j.seed}).second);
    EXPECT_EQ(seen.size(), all.size());
}

// Only what the figures depend on varies. The limit of 200 s, the 5 shots and the 4 hits are fixed
// and turn up again in the expected report texts.
BalanceRow Row(int mission, AutoplaySkill skill, unsigned seed, bool won, double seconds) {
    BalanceRow r;
    r.job = {mission, skill, seed};
    r.won = won;
    r.secondsUsed = seconds;
    r.timeLimit = 200;
    r.target = 3;
    r.shotsFired = 5;
    r.hits = 4;
    return r;
}

TEST(BalanceFigures, WinRatesMediansFlagsAndTheirTexts) {
    std::vector<BalanceRow> rows;
    // Mission 1: the novice wins every run (trivial for a novice); mission 2: the average
    // player wins none of ten (unwinnable), the expert wins three with 10, 30 and 20 s.
    for (unsigned s = 1; s <= 10; ++s) {
        rows.push_back(Row(1, AutoplaySkill::Novice, s, true, 100 + s));
        rows.push_back(Row(2, AutoplaySkill::Average, s, false, 200));
    }
    rows.push_back(Row(2, AutoplaySkill::Expert, 1, true, 10));
    rows.push_back(Row(2, AutoplaySkill::Expert, 2, true, 30));
    rows.push_back(Row(2, AutoplaySkill::Expert, 3, true, 20));
    rows.push_back(Row(2, AutoplaySkill::Expert, 4, false, 200));

    // Rows must survive being written to a share's file and read back, as the final report is put
    // together from such files.
    EXPECT_EQ(app::ReadShardRows(app::ShardCsv(rows)).size(), rows.size());
    const BalanceRow back = app::ReadShardRows(app::ShardCsv(rows)).back();
    EXPECT_EQ(back.job.mission, 2);
    EXPECT_EQ(back.job.skill, AutoplaySkill::Expert);
    EXPECT_FALSE(back.won);
    EXPECT_EQ(back.timeLimit, 200);
    // None of these lines may count as a row: a heading, a row whose won field is 2 where only 0
    // or 1 makes sense, and plain text. Each is dropped without spoiling the reading.
    EXPECT_EQ(app::ReadShardRows("header\n1,novice,1,2,5.0,1,1,200.0,3\nnot a row\n").size(), 0u);

    const std::vector<app::BalanceMission> m = app::Summarise(rows);
    ASSERT_EQ(m.size(), 2u);
    // Cells are indexed by skill: novice, average, expert. The novice's ten wins took 101 to 110
    // s, so the median is the mean of the middle two, 105 and 106.
    EXPECT_EQ(m[0].cells[0].runs, 10);
    EXPECT_EQ(m[0].cells[0].winRate, 1.0);
    EXPECT_EQ(m[0].cells[0].median, 105.5);
    // Nobody of average skill played mission 1. Having no runs is not the same as winning none, so
    // the mission stays off the unwinnable list below.
    EXPECT_EQ(m[0].cells[1].runs, 0);
    EXPECT_EQ(m[1].cells[1].winRate, 0.0);
    // The median is taken over won runs only. Without a win there is none, and the expert's lost
    // run of 200 s doesn't count either, which leaves 10, 20 and 30 with 20 in the middle.
    EXPECT_FALSE(m[1].cells[1].median.has_value());
    EXPECT_EQ(m[1].cells[2].winRate, 0.75);
    EXPECT_EQ(m[1].cells[2].median, 20);
    EXPECT_EQ(app::TrivialForNovice(m), std::vector<int>{1});
    EXPECT_EQ(app::UnwinnableForAverage(m), std::vector<int>{2});

    const std::string csv = app::BalanceCsv(rows);
    // The report has fewer columns than a share's file: the time limit and the target are left
    // out. Seconds are written with one decimal.
    EXPECT_TRUE(
        csv.starts_with("mission,skill,seed,won,seconds_used,shots_fired,hits\n"
                        "1,novice,1,1,101.0,5,4\n"))
        << csv;
    const std::string table = app::BalanceTable(m, "caption");
    EXPECT_NE(table.find("Unwinnable for an average player (won under 10%): 2"), std::string::npos)
        << table;
    EXPECT_NE(table.find("Trivial for a novice (won over 95%): 1"), std::string::npos) << table;
    EXPECT_NE(table.find("75%"), std::string::npos) << table;
    const std::string svg = app::BalanceSvg(m, "caption");
    EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << svg;
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    EXPECT_NE(svg.find("mission 2, expert: 75% won"), std::string::npos);
    EXPECT_NE(svg.find("mission 2, expert: 20 of 200 s"), std::string::npos);
    // Every line of each skill and panel with a point is drawn.
    std::size_t paths = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos;
         at = svg.find("<path", at + 1))
        ++paths;
    // The average player has a line for the win rate, at 0%, but none for the time, having no
    // median to plot.
    EXPECT_EQ(paths, 5u);  // win rate: three skills; time: novice (mission 1) and expert
}

// ---- the built tool ----

std::string ReadAll(const fs::path& path) {
    // A file that can't be opened reads as an empty string, so a report that was not written shows
    // up as a failed comparison or search.
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BalanceToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's in place, so the string has to be a
        // changeable one and is copied to `dir` only afterwards.
        std::string pattern = (fs::temp_directory_path() / "deerhunt-balance-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    int Balance(const std::string& args, const std::string& environment = "") {
        const fs::path tool = fs::path(DEERHUNT_BINARY).parent_path() / "deerhunt_balance";
        // Dropping the display variables keeps the games headless, and dropping the array index
        // keeps a cluster job running these tests from choosing the share. `environment` comes
        // after the removals, so a test can set the index again. `args` follows the default --game
        // and can override it. The log is appended to, so it holds the output of every call in a
        // test.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SLURM_ARRAY_TASK_ID " +
                                    environment + " '" + tool.string() + "' --game '" +
                                    DEERHUNT_BINARY + "' " + args + " >>'" +
                                    (dir / "log.txt").string() + "' 2>&1 </dev/null";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. A tool ended by a signal gives -1,
        // which matches none of the expected codes.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path dir;
};

TEST_F(BalanceToolTest, PlaysARangeWholeAndInTwoSharesWithTheSameReport) {
    const fs::path whole = dir / "whole", shared = dir / "shared";
    ASSERT_EQ(Balance("--missions 1-2 --seeds 2 --jobs 3 --out '" + whole.string() + "'"), 0)
        << ReadAll(dir / "log.txt");
    const std::string csv = ReadAll(whole / "balance.csv");
    std::size_t lines = 0;
    for (char c : csv) lines += c == '\n';
    // One heading and a line for each of 2 missions, 3 skills and 2 seeds: 13 in all.
    EXPECT_EQ(lines, 1u + 2 * 3 * 2) << csv;
    EXPECT_TRUE(
        csv.starts_with("mission,skill,seed,won,seconds_used,shots_fired,hits\n1,novice,1,"))
        << csv;
    EXPECT_TRUE(ReadAll(whole / "balance.svg").starts_with("<svg"));
    EXPECT_NE(ReadAll(whole / "balance.txt").find("Trivial for a novice"), std::string::npos);
    EXPECT_FALSE(fs::exists(whole / "runs"));  // the runs' save folders are cleared away
    // The hits come from the game's own line on each mission: never more than the shots, and
    // an expert's shots mostly strike.
    int expertShots = 0, expertHits = 0;
    std::istringstream rows(csv);
    std::string row;
    // Takes the heading off, whose words std::stoi would throw on.
    std::getline(rows, row);
    while (std::getline(rows, row)) {
        std::vector<std::string> c;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, ',');) c.push_back(cell);
        // Must stop the test on a short row, because the columns are read by index below.
        ASSERT_EQ(c.size(), 7u) << row;
        EXPECT_LE(std::stoi(c[6]), std::stoi(c[5])) << row;
        if (c[1] == "expert") {
            expertShots += std::stoi(c[5]);
            expertHits += std::stoi(c[6]);
        }
    }
    // More than half, written without a division. It also fails if the experts fired no shot at
    // all.
    EXPECT_GT(expertHits * 2, expertShots) << csv;

    // The first share leaves its rows and waits; the second, an array element, finds both and
    // writes the same report.
    ASSERT_EQ(Balance("--missions 1-2 --seeds 2 --shard 0/2 --out '" + shared.string() + "'"), 0);
    EXPECT_FALSE(fs::exists(shared / "balance.csv"));
    EXPECT_NE(ReadAll(dir / "log.txt").find("balance: waiting for share 1 of 2"),
              std::string::npos);
    // No --shard here: index 2 in an array starting at 1 is share 1 of 2, the one the first call
    // was waiting for.
    ASSERT_EQ(Balance("--missions 1-2 --seeds 2 --out '" + shared.string() + "'",
                      "SLURM_ARRAY_TASK_ID=2 SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_COUNT=2"),
              0)
        << ReadAll(dir / "log.txt");
    // Equal to the byte, so neither the order of the rows nor a result may depend on how many
    // games ran side by side or which share played them.
    EXPECT_EQ(ReadAll(shared / "balance.csv"), csv);
    EXPECT_EQ(ReadAll(shared / "balance.txt"), ReadAll(whole / "balance.txt"));
}

// The exit codes differ: 1 when the game can't be started, 2 when the command line is refused.
// Missions count from 1, so the range 0-3 is turned down.
TEST_F(BalanceToolTest, AGameThatCannotRunAndABadLineAreSaid) {
    EXPECT_EQ(
        Balance("--missions 1 --seeds 1 --game /no/such/game --out '" + (dir / "o").string() + "'"),
        1);
    EXPECT_NE(ReadAll(dir / "log.txt").find("balance: cannot run the game /no/such/game"),
              std::string::npos)
        << ReadAll(dir / "log.txt");
    EXPECT_EQ(Balance("--missions 0-3 --out '" + (dir / "o").string() + "'"), 2);
    EXPECT_NE(ReadAll(dir / "log.txt").find("balance: --missions needs A-B"), std::string::npos);
}

}  // namespace
