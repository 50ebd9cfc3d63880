#pragma once
// The balance run: the built-in player plays each mission of a range, as each of the three
// skills, over a number of seeds, every run in a process of its own on its own save folder that
// holds the progress of a player who has reached that mission (ProgressAtMission). The runs go
// in parallel, one per core; the results become a CSV of every run, an SVG chart of the win rate
// and the median time used per mission and skill, and a short text table.
//
// For more runs than one machine holds the same command line runs as the elements of a batch
// job array: each element plays its share of the runs (Slurm's SLURM_ARRAY_TASK_ID, _MIN and
// _COUNT, or --shard I/N) and leaves its rows in DIR/shards; the element that finds every share
// there writes the report.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/autoplay_skill.h"
#include "game/catalogue.h"

namespace app {

struct BalanceOptions {
    int firstMission = 1;
    int lastMission = game::kLastMission;
    int seeds = 20;          // seeds 1..seeds
    std::string out;         // the report's folder
    int jobs = 0;            // processes at once; 0: one per core
    std::string game;        // the game's program; empty: `deerhunt` beside this program
    int shard = 0;           // this element's share, 0..shards-1
    int shards = 1;          // elements of the job array
    bool keepSaves = false;  // keep every run's save folder under DIR/runs
};

// The tool's command line (the words after the program's name); `environment` gives the Slurm
// array variables by name. An error is one line for stderr (exit 2); "--help" gives the usage
// as the error with `help` set.
struct BalanceArgsError {
    std::string message;
    bool help = false;
};
std::variant<BalanceOptions, BalanceArgsError> ParseBalanceArgs(
    const std::vector<std::string>& args,
    const std::function<std::optional<std::string>(const std::string&)>& environment);
std::string BalanceUsage();

// One run: a mission, a skill and a seed.
struct BalanceJob {
    int mission = 1;
    AutoplaySkill skill = AutoplaySkill::Average;
    std::uint32_t seed = 1;
};
// Every run of the options, mission by mission, skill by skill, seed by seed; only those of
// this element's share (every shards-th one, from the shard-th on).
std::vector<BalanceJob> BalanceJobs(const BalanceOptions& options);

// What one run gave.
struct BalanceRow {
    BalanceJob job;
    bool won = false;
    double secondsUsed = 0;
    double timeLimit = 0;
    int target = 0;
    int shotsFired = 0;
    int hits = 0;
};

// The CSV of the runs: header "mission,skill,seed,won,seconds_used,shots_fired,hits", one row
// per run in the order given.
std::string BalanceCsv(const std::vector<BalanceRow>& rows);
// Reads rows back from a shard file (the CSV with the time limit and target added); rows that
// do not parse are skipped.
std::vector<BalanceRow> ReadShardRows(const std::string& text);
std::string ShardCsv(const std::vector<BalanceRow>& rows);

// The figures of one mission and skill over its seeds.
struct BalanceCell {
    int runs = 0;
    int wins = 0;
    double winRate = 0;            // wins / runs
    std::optional<double> median;  // median seconds used by the wins
};
struct BalanceMission {
    int mission = 0;
    int target = 0;
    double timeLimit = 0;
    BalanceCell cells[3];  // novice, average, expert
};
// One entry per mission that has runs, in mission order.
std::vector<BalanceMission> Summarise(const std::vector<BalanceRow>& rows);

// Missions an average player wins under 10% of the time, and missions a novice wins over 95% of
// the time.
std::vector<int> UnwinnableForAverage(const std::vector<BalanceMission>& missions);
std::vector<int> TrivialForNovice(const std::vector<BalanceMission>& missions);

// The chart: win rate (top) and median time the wins used, as a share of the time limit
// (bottom), per mission, one line per skill.
std::string BalanceSvg(const std::vector<BalanceMission>& missions, const std::string& caption);
// The text table, with the flagged missions named under it.
std::string BalanceTable(const std::vector<BalanceMission>& missions, const std::string& caption);

// Runs the tool: plays this element's runs `jobs` at a time, writes its shard, and writes the
// report once every shard is there. Progress and the outcome go to `log`. Returns the exit
// status: 0, or 1 when a run could not be played or the report not written.
int RunBalance(const BalanceOptions& options, std::ostream& log);

}  // namespace app
