/*
 * Measures how hard the missions are by playing them many times with the automatic player and
 * adding up the outcomes. The arguments become a list of runs, a share of which is played in child
 * processes, and each child starts the game twice: once to lay down a save, once to play a
 * mission. A child hands its result back as a small CSV file in its folder, because it shares no
 * memory with the parent. The parent writes its share's rows under shards, and the process that
 * finds every share's file there merges them, sorts them and writes the CSV, chart and table.
 * Files that another process may read are written under a temporary name and renamed, so a file
 * that exists is complete.
 */
#include "app/autoplay_balance.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "app/autoplay_report.h"
#include "app/autoplay_shop.h"
#include "game/catalogue.h"
#include "game/progress_keys.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The order matters twice. BalanceJobs deals out the runs in it, and BalanceSvg labels cell s with
// kSkills[s] while Summarise fills the cells by the enum's value, so both orders must agree.
// BalanceTable's fixed column titles follow the same order.
constexpr std::array<AutoplaySkill, 3> kSkills = {AutoplaySkill::Novice, AutoplaySkill::Average,
                                                  AutoplaySkill::Expert};
// Game seconds after which a run that has not ended its mission is given up (far beyond the
// longest mission and the road to it).
constexpr int kRunLimitSeconds = 3600;

// Accepts digits alone: a sign, a space or an empty text gives nullopt, as does a value outside
// low..high, both ends included.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
    // Nine digits at most keep the sum below within an int: the largest value is 999999999, so the
    // multiplication cannot overflow and needs no check of its own.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Rounds to the given number of decimals, so Fixed(12.34, 1) is "12.3". snprintf cuts the text at
// the buffer's size instead of writing past it.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Splits on bare commas and knows no quoting, which suffices for the numbers and skill names in
// these files. An empty line gives no cells, and an empty last cell is dropped, so callers check
// the number of cells before they index.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    return cells;
}

// The whole text must be one finite number: "12.5" passes, while "12.5s", "nan" and an empty text
// give nullopt.
std::optional<double> Real(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so an end short of the text's end means
    // trailing characters.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Counts the cores this process may run on, not those of the machine, so a run pinned to 4 cores
// of 64 plays 4 games at once.
int CoresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // Reached when the affinity mask cannot be read. sysconf can return -1, and the lower bound of
    // 1 keeps the scheduling loop in RunBalance able to start a run.
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// A file that is missing or cannot be opened reads as an empty string. The callers rely on that:
// empty text yields no rows and no summary line, which they report as a failed run.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Readers see either the previous file or the whole new one. RunBalance takes the mere existence
// of a share's file as proof that the share is in, so writing in place would let another process
// read half of it.
bool WriteFileAtomically(const fs::path& path, const std::string& text) {
    // The temporary file lies in the same folder as its target, since a rename cannot cross file
    // systems. The process id keeps two processes on one machine that write the same target from
    // sharing one temporary file.
    const fs::path part = path.string() + ".part-" + std::to_string(getpid());
    {
        // The inner block closes the stream before the rename. The flush brings out write errors
        // while there is still time to leave the target untouched.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(part, path, error);
    return !error;
}

// Runs `args` (the program first) with its output appended to `log`, and waits for it.
int RunProgram(const std::vector<std::string>& args, const fs::path& log) {
    // Returns the program's exit status, 127 when it could not be executed, and -1 when the fork
    // failed or a signal ended the program. A caller can therefore treat every value but 0 as
    // failure.
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Append mode lets PlayRun send both of its game runs to one log without the second wiping
        // the first.
        std::FILE* out = std::fopen(log.c_str(), "a");
        if (out) {
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
        }
        std::FILE* none = std::fopen("/dev/null", "r");
        if (none) dup2(fileno(none), STDIN_FILENO);
        std::vector<char*> argv;
        // execv wants pointers to mutable characters but does not change them. The pointers refer
        // to the strings in args, which stay alive until the new program replaces this one.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // No search along PATH happens here: the first argument must be a path to the program,
        // which is also how RunBalance checks it with access.
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit leaves out the flushing of buffers copied from the
        // parent, whose text would otherwise appear twice.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, and the loop then waits again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hits on the player's summary line, "autoplay: 1 mission played, …, 9 shots (7 hits) in …",
// in a game's output (stdout, whatever the log shows).
std::optional<int> HitsFromSummary(const std::string& output) {
    // A later summary line replaces an earlier one. The log holds the output of the scenario run
    // first and of the played mission after it, so the last line is the one wanted.
    std::optional<int> hits;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("autoplay: ") || line.find(" played, ") == std::string::npos)
            continue;
        // Both the plural and the singular form are looked for, as a mission with one shot reads
        // "1 shot (".
        const std::size_t open = line.find(" shots (") != std::string::npos ? line.find(" shots (")
                                                                            : line.find(" shot (");
        if (open == std::string::npos) continue;
        // The number runs from behind the bracket to the next space: in "9 shots (7 hits)" that
        // cuts out "7".
        const std::size_t from = line.find('(', open) + 1;
        hits = WholeNumber(line.substr(from, line.find(' ', from) - from), 0, 1000000000);
    }
    return hits;
}

// The name of a run's folder and its name in the log. Mission 3 with seed 12 gives "m03-", the
// skill's name and "-s12". Mission, skill and seed together occur once in the job list, so runs
// played at the same time never share a folder, not even across shares.
std::string RunName(const BalanceJob& job) {
    char name[64];
    std::snprintf(name, sizeof name, "m%02d-%s-s%u", job.mission,
                  std::string(SkillName(job.skill)).c_str(), job.seed);
    return name;
}

// Plays one run in `folder` and returns its row; the reason it failed otherwise.
std::variant<BalanceRow, std::string> PlayRun(const BalanceJob& job, const std::string& game,
                                              const fs::path& folder) {
    // Works in two steps on one save folder: the game first runs a scenario that brings the
    // progress to the job's mission, then plays one mission headless from that save. It runs in a
    // child of RunBalance, so it may block on the game.
    std::error_code error;
    // Clears what an earlier run of the same name left, so that neither its save nor its report
    // can be mistaken for this run's.
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    if (error) return "cannot make " + folder.string() + ": " + error.message();
    const fs::path reach = folder / "reached.scenario";
    {
        // The block closes the file, and so writes it out, before the game is started to read it.
        std::ofstream out(reach);
        out << ProgressScenario(ProgressAtMission(job.mission));
    }
    const fs::path save = folder / "save";
    const fs::path log = folder / "game.log";
    if (const int status =
            RunProgram({game, "--script", reach.string(), "--save-dir", save.string()}, log);
        status != 0)
        return "the progress scenario exited with " + std::to_string(status) + " (see " +
               log.string() + ")";
    const fs::path report = folder / "report.csv";
    const int status =
        RunProgram({game, "--headless", "--autoplay-missions", "1", "--autoplay-skill",
                    std::string(SkillName(job.skill)), "--seed", std::to_string(job.seed),
                    "--save-dir", save.string(), "--autoplay-report", report.string(), "--seconds",
                    std::to_string(kRunLimitSeconds)},
                   log);
    if (status != 0)
        return "the game exited with " + std::to_string(status) + " (see " + log.string() + ")";
    // When no mission ended there is no row, or no file at all. Both come out as an empty row with
    // no cells, which the size check below turns into a failure message.
    std::istringstream lines(ReadFile(report));
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    const std::vector<std::string> cells = SplitCsv(row);
    // mission,won,deer_taken,target,head_shots,shots_fired,seconds_used,time_limit,coins
    if (cells.size() < 9)
        return "no mission ended within " + std::to_string(kRunLimitSeconds) +
               " game seconds (see " + log.string() + ")";
    BalanceRow r;
    r.job = job;
    r.won = cells[1] == "1";
    // The cells are taken by position, in the order of the column list above, so a change to the
    // report's columns must be followed here.
    r.target = WholeNumber(cells[3], 0, 1000000).value_or(0);
    r.shotsFired = WholeNumber(cells[5], 0, 1000000000).value_or(0);
    r.secondsUsed = Real(cells[6]).value_or(0);
    r.timeLimit = Real(cells[7]).value_or(0);
    // The hits are on the player's summary line of its one mission.
    const std::optional<int> hits = HitsFromSummary(ReadFile(log));
    // Without a summary line the hit count is unknown, and the run counts as failed instead of
    // being entered with 0 hits.
    if (!hits) return "the game's output has no summary line (see " + log.string() + ")";
    r.hits = *hits;
    return r;
}

// Needs at least one value, since an empty list has no middle element to read. Summarise keeps to
// this by storing a list of times only once a run was won. The argument is a copy, so sorting it
// leaves the caller's order alone. 10, 20, 30 gives 20, and 10, 20, 30, 40 gives 25.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string MissionList(const std::vector<int>& missions) {
    if (missions.empty()) return "none";
    std::string out;
    for (int m : missions) out += (out.empty() ? "" : ", ") + std::to_string(m);
    return out;
}

// Rounds to the nearest whole percent, for display only. A win rate of 0.096 shows as 10% and is
// still listed as won under 10%, because the lists compare the unrounded share.
std::string Percent(double share) {
    return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

}  // namespace

// The last mission's number is spliced in from the catalogue. The other ranges are spelled out in
// the text and must be kept in step with the checks in ParseBalanceArgs.
std::string BalanceUsage() {
    const std::string last = std::to_string(game::kLastMission);
    return R"(Usage: tools/balance [--missions A-B] [--seeds N] --out DIR [options]

Plays each mission of A-B (default 1-)" +
           last + R"() as a novice, an average and an expert player over the
seeds 1..N (default 20), every run in a process of its own, as many at once as there are cores,
each on its own save folder holding the progress of a player who has reached that mission.
Writes DIR/balance.csv (one row per run), DIR/balance.svg (win rate and median time used per
mission and skill) and DIR/balance.txt (a short table).

Options:
  --missions A-B   the missions to play, 1 to )" +
           last + R"( (one mission: A)
  --seeds N        seeds per mission and skill, 1 to 100000 (default 20)
  --out DIR        the report's folder (created)
  --jobs N         processes at once (default: one per core)
  --game PATH      the game's program (default: deerhunt beside this program)
  --shard I/N      play the I-th of N shares of the runs (0 <= I < N); in a Slurm job array
                   SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT give it
  --keep-saves     keep each run's save folder and log under DIR/runs
  --help           print this text
)";
}

// Gives either complete options or one message for the user, stopping at the first argument that
// does not fit. The environment comes in as a function, which may be empty, so a caller can supply
// its own variables or none.
std::variant<BalanceOptions, BalanceArgsError> ParseBalanceArgs(
    const std::vector<std::string>& args,
    const std::function<std::optional<std::string>(const std::string&)>& environment) {
    BalanceOptions o;
    const auto bad = [](std::string text) {
        return BalanceArgsError{"balance: " + std::move(text)};
    };
    // The array element's share, unless --shard says otherwise.
    if (environment) {
        const auto id = environment("SLURM_ARRAY_TASK_ID");
        const auto count = environment("SLURM_ARRAY_TASK_COUNT");
        // Both variables are needed to know a share. With one missing, the share keeps its
        // default.
        if (id && count) {
            const auto i = WholeNumber(*id, 0, 1000000);
            const auto n = WholeNumber(*count, 1, 1000000);
            const auto low =
                WholeNumber(environment("SLURM_ARRAY_TASK_MIN").value_or("0"), 0, 1000000);
            // The ids of an array need not start at 0, so the share is counted from the lowest id.
            // With a minimum of 5 and a count of 4, id 7 plays share 2 of 4, while id 9 would be
            // share 4 and is refused.
            if (!i || !n || !low || *i < *low || *i - *low >= *n)
                return bad("SLURM_ARRAY_TASK_ID " + *id + " does not fit SLURM_ARRAY_TASK_MIN " +
                           environment("SLURM_ARRAY_TASK_MIN").value_or("0") +
                           " and SLURM_ARRAY_TASK_COUNT " + *count);
            o.shard = *i - *low;
            o.shards = *n;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        // Both "--seeds=5" and "--seeds 5" are understood. The split is at the first equals sign,
        // so a path given as a value may contain more of them.
        const std::size_t eq = name.find('=');
        const bool joined = eq != std::string::npos;
        if (joined) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // The help text travels through the error alternative, with its second field set to tell
        // it from a mistake in the arguments.
        if (name == "--help") return BalanceArgsError{BalanceUsage(), true};
        if (name == "--keep-saves") {
            o.keepSaves = true;
            continue;
        }
        const bool known = name == "--missions" || name == "--seeds" || name == "--out" ||
                           name == "--jobs" || name == "--game" || name == "--shard";
        // Checked before a value is fetched, so an unknown name is reported as such and not as
        // lacking a value.
        if (!known) return bad("unknown argument '" + args[i] + "' (try --help)");
        if (!joined) {
            if (i + 1 >= args.size()) return bad(name + " needs a value");
            value = args[++i];
        }
        if (name == "--missions") {
            // Without a dash, substr takes the whole text and b becomes a copy of a: "7" means
            // missions 7 to 7. "3-5" gives 3 and 5, "5-3" fails the order check, and "-5" fails
            // because its first half is empty.
            const std::size_t dash = value.find('-');
            const auto a =
                WholeNumber(value.substr(0, dash), game::kFirstMission, game::kLastMission);
            const auto b =
                dash == std::string::npos
                    ? a
                    : WholeNumber(value.substr(dash + 1), game::kFirstMission, game::kLastMission);
            if (!a || !b || *b < *a)
                return bad("--missions needs A-B with 1 <= A <= B <= " +
                           std::to_string(game::kLastMission) + ", got '" + value + "'");
            o.firstMission = *a;
            o.lastMission = *b;
        } else if (name == "--seeds") {
            const auto n = WholeNumber(value, 1, 100000);
            if (!n)
                return bad("--seeds needs a whole number from 1 to 100000, got '" + value + "'");
            o.seeds = *n;
        } else if (name == "--jobs") {
            const auto n = WholeNumber(value, 1, 4096);
            if (!n) return bad("--jobs needs a whole number from 1 to 4096, got '" + value + "'");
            o.jobs = *n;
        } else if (name == "--shard") {
            // "2/4" is the third of four shares, as shares count from 0. A value without a slash
            // leaves n empty and is refused, and so is "4/4".
            const std::size_t slash = value.find('/');
            const auto s = WholeNumber(value.substr(0, slash), 0, 1000000);
            const auto n = slash == std::string::npos
                               ? std::nullopt
                               : WholeNumber(value.substr(slash + 1), 1, 1000000);
            if (!s || !n || *s >= *n)
                return bad("--shard needs I/N with 0 <= I < N, got '" + value + "'");
            o.shard = *s;
            o.shards = *n;
        } else if (value.empty()) {
            return bad(name + " needs a value");
        } else if (name == "--out") {
            o.out = value;
        } else {
            o.game = value;
        }
    }
    if (o.out.empty()) return bad("--out DIR is needed (try --help)");
    return o;
}

// Numbers the runs of the full plan and keeps those whose number leaves the remainder `shard`.
// Every share thus walks the same plan, the shares do not overlap and together cover it, and their
// sizes differ by at most one. With 20 seeds and 4 shares, share 1 starts with runs 1, 5 and 9,
// which are seeds 2, 6 and 10 of the first mission's novice. Dealing them out this way also
// spreads slow missions over the shares.
std::vector<BalanceJob> BalanceJobs(const BalanceOptions& options) {
    std::vector<BalanceJob> jobs;
    int index = 0;
    for (int mission = options.firstMission; mission <= options.lastMission; ++mission)
        for (AutoplaySkill skill : kSkills)
            for (int seed = 1; seed <= options.seeds; ++seed, ++index)
                if (index % options.shards == options.shard)
                    jobs.push_back({mission, skill, static_cast<std::uint32_t>(seed)});
    return jobs;
}

namespace {

// The columns in the order CsvCells writes them and ReadShardRows reads them by position, so the
// three change together.
constexpr const char* kCsvHeader = "mission,skill,seed,won,seconds_used,shots_fired,hits";

// A run's cells of the report's CSV, without the line's end.
std::string CsvCells(const BalanceRow& r) {
    // The seconds are rounded to one decimal here. Rows read back from a file and written again
    // keep the same text.
    return std::to_string(r.job.mission) + "," + std::string(SkillName(r.job.skill)) + "," +
           std::to_string(r.job.seed) + "," + (r.won ? "1" : "0") + "," + Fixed(r.secondsUsed, 1) +
           "," + std::to_string(r.shotsFired) + "," + std::to_string(r.hits);
}

}  // namespace

std::string BalanceCsv(const std::vector<BalanceRow>& rows) {
    std::string out = std::string(kCsvHeader) + "\n";
    for (const BalanceRow& r : rows) out += CsvCells(r) + "\n";
    return out;
}

// A shard also keeps each run's time limit and target, which the report's figures need.
std::string ShardCsv(const std::vector<BalanceRow>& rows) {
    // The two extra columns come last, so the first seven match the final report's.
    std::string out = std::string(kCsvHeader) + ",time_limit,target\n";
    for (const BalanceRow& r : rows)
        out += CsvCells(r) + "," + Fixed(r.timeLimit, 1) + "," + std::to_string(r.target) + "\n";
    return out;
}

// The inverse of ShardCsv, used both for the one row a child leaves and for whole shares. A line
// with the wrong number of cells or a value out of range is skipped without a message. A run's own
// file is still checked, since RunBalance demands exactly one row from it.
std::vector<BalanceRow> ReadShardRows(const std::string& text) {
    std::vector<BalanceRow> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        const std::vector<std::string> c = SplitCsv(line);
        if (c.size() != 9) continue;
        const auto mission = WholeNumber(c[0], game::kFirstMission, game::kLastMission);
        const auto skill = ParseSkill(c[1]);
        const auto seed = WholeNumber(c[2], 0, 1000000000);
        const auto seconds = Real(c[4]);
        const auto shots = WholeNumber(c[5], 0, 1000000000);
        const auto hits = WholeNumber(c[6], 0, 1000000000);
        const auto limit = Real(c[7]);
        const auto target = WholeNumber(c[8], 0, 1000000);
        if (!mission || !skill || !seed || (c[3] != "0" && c[3] != "1") || !seconds || !shots ||
            !hits || !limit || !target)
            continue;
        BalanceRow r;
        r.job = {*mission, *skill, static_cast<std::uint32_t>(*seed)};
        r.won = c[3] == "1";
        r.secondsUsed = *seconds;
        r.shotsFired = *shots;
        r.hits = *hits;
        r.timeLimit = *limit;
        r.target = *target;
        rows.push_back(r);
    }
    return rows;
}

// Groups the rows by mission and skill. The map keeps the missions in ascending order, and
// BalanceSvg depends on that when it takes its range from the first and last entry. Missions
// without any row do not appear.
std::vector<BalanceMission> Summarise(const std::vector<BalanceRow>& rows) {
    std::map<int, BalanceMission> byMission;
    std::map<std::pair<int, int>, std::vector<double>> winTimes;
    for (const BalanceRow& r : rows) {
        BalanceMission& m = byMission[r.job.mission];
        m.mission = r.job.mission;
        // Target and time limit are set anew by each row, so the last row of a mission decides.
        // They are taken to be the same for all runs of one mission.
        m.target = r.target;
        m.timeLimit = r.timeLimit;
        BalanceCell& cell = m.cells[static_cast<int>(r.job.skill)];
        ++cell.runs;
        if (r.won) {
            ++cell.wins;
            winTimes[{r.job.mission, static_cast<int>(r.job.skill)}].push_back(r.secondsUsed);
        }
    }
    std::vector<BalanceMission> out;
    for (auto& [mission, m] : byMission) {
        for (int s = 0; s < 3; ++s) {
            BalanceCell& cell = m.cells[s];
            // A skill without runs gets a rate of 0, which looks like a skill that never won.
            // Readers must look at `runs` to tell the two apart, as the lists, the chart and the
            // table do.
            cell.winRate = cell.runs ? static_cast<double>(cell.wins) / cell.runs : 0;
            const auto times = winTimes.find({mission, s});
            // Without a win the median stays unset, which the chart shows as a gap and the table
            // as a dash.
            if (times != winTimes.end()) cell.median = Median(times->second);
        }
        out.push_back(m);
    }
    return out;
}

std::vector<int> UnwinnableForAverage(const std::vector<BalanceMission>& missions) {
    std::vector<int> out;
    for (const BalanceMission& m : missions) {
        const BalanceCell& c = m.cells[static_cast<int>(AutoplaySkill::Average)];
        // The bound itself does not count: of 20 runs, 1 win (5%) puts the mission on the list and
        // 2 wins (10%) do not.
        if (c.runs > 0 && c.winRate < 0.10) out.push_back(m.mission);
    }
    return out;
}

std::vector<int> TrivialForNovice(const std::vector<BalanceMission>& missions) {
    std::vector<int> out;
    for (const BalanceMission& m : missions) {
        const BalanceCell& c = m.cells[static_cast<int>(AutoplaySkill::Novice)];
        // Again strictly beyond the bound: of 20 runs, 19 wins (95%) are not enough and 20 are.
        if (c.runs > 0 && c.winRate > 0.95) out.push_back(m.mission);
    }
    return out;
}

// Draws two panels, one above the other, over a shared mission axis. Bands, grid and limits are
// written before the curves, because SVG paints later elements on top. The caption is inserted as
// it is, so it must be free of markup characters.
std::string BalanceSvg(const std::vector<BalanceMission>& missions, const std::string& caption) {
    constexpr double kWidth = 960, kHeight = 670, kLeft = 70, kRight = 20;
    constexpr double kPanelHeight = 220;
    constexpr std::array<double, 2> kPanelTop = {110, 410};
    constexpr std::array<const char*, 3> kColours = {"#d95f02", "#1b9e77", "#7570b3"};
    constexpr std::array<const char*, 2> kPanelTitles = {
        "Win rate", "Median time the wins used, share of the time limit"};
    const int first = missions.empty() ? 1 : missions.front().mission;
    const int last = missions.empty() ? 1 : missions.back().mission;
    // At least 1, so a chart of a single mission does not divide by zero.
    const double span = std::max(1, last - first);
    const auto x = [&](int mission) {
        // Leaves 15 units free at both ends of the plot. For missions 1 to 21, mission 1 lies at
        // 85, mission 11 at 505 and mission 21 at 925.
        return kLeft + 15 + (kWidth - kLeft - kRight - 30) * (mission - first) / span;
    };
    const auto y = [&](int panel, double share) {
        // SVG counts y downwards, hence 1 - share: in the upper panel a share of 1 lies at 110,
        // 0.25 at 275 and 0 at 330.
        return kPanelTop[static_cast<std::size_t>(panel)] + kPanelHeight * (1 - share);
    };
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << kHeight << "\" viewBox=\"0 0 " << kWidth << " " << kHeight
        << "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg << "<text x=\"" << kLeft << "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">" << caption
        << "</text>\n";
    // The legend.
    for (int s = 0; s < 3; ++s) {
        const double lx = kLeft + 130.0 * s;
        svg << "<line x1=\"" << lx << "\" y1=\"52\" x2=\"" << lx + 30 << "\" y2=\"52\" stroke=\""
            << kColours[static_cast<std::size_t>(s)] << "\" stroke-width=\"3\"/>"
            << "<circle cx=\"" << lx + 15 << "\" cy=\"52\" r=\"4\" fill=\""
            << kColours[static_cast<std::size_t>(s)] << "\"/>"
            << "<text x=\"" << lx + 38 << "\" y=\"56\">"
            << SkillName(kSkills[static_cast<std::size_t>(s)]) << "</text>\n";
    }
    for (int panel = 0; panel < 2; ++panel) {
        const double top = kPanelTop[static_cast<std::size_t>(panel)];
        // The worlds as bands, with their names.
        for (int w = 0; w < game::kWorldCount; ++w) {
            // The world's missions are cut to the charted range, and a world wholly outside it
            // ends with a > b and is skipped.
            const int a = std::max(first, game::FirstMissionOf(w + 1));
            const int b = std::min(last, game::LastMissionOf(w + 1));
            if (a > b) continue;
            const double x0 = x(a) - 12, x1 = x(b) + 12;
            svg << "<rect x=\"" << x0 << "\" y=\"" << top << "\" width=\"" << x1 - x0
                << "\" height=\"" << kPanelHeight << "\" fill=\"" << (w % 2 ? "#f2f2ea" : "#e8efe4")
                << "\"/>\n";
            if (panel == 0)
                svg << "<text x=\"" << (x0 + x1) / 2 << "\" y=\"" << top - 12
                    << "\" text-anchor=\"middle\" fill=\"#555\">world " << w + 1 << "</text>\n";
        }
        for (int tick = 0; tick <= 4; ++tick) {
            const double ty = y(panel, tick / 4.0);
            svg << "<line x1=\"" << kLeft << "\" y1=\"" << ty << "\" x2=\"" << kWidth - kRight
                << "\" y2=\"" << ty << "\" stroke=\"#cccccc\"/><text x=\"" << kLeft - 6 << "\" y=\""
                << ty + 4 << "\" text-anchor=\"end\">" << tick * 25 << "%</text>\n";
        }
        svg << "<text x=\"" << kLeft << "\" y=\"" << top - 12 << "\" font-weight=\"bold\">"
            << kPanelTitles[static_cast<std::size_t>(panel)] << "</text>\n";
        if (panel == 0) {
            // The two limits the report names: 10% for an average player, 95% for a novice.
            for (double limit : {0.10, 0.95})
                svg << "<line x1=\"" << kLeft << "\" y1=\"" << y(0, limit) << "\" x2=\""
                    << kWidth - kRight << "\" y2=\"" << y(0, limit)
                    << "\" stroke=\"#999\" stroke-dasharray=\"4 4\"/>\n";
        }
        for (const BalanceMission& m : missions)
            svg << "<text x=\"" << x(m.mission) << "\" y=\"" << top + kPanelHeight + 16
                << "\" text-anchor=\"middle\">" << m.mission << "</text>\n";
        for (int s = 0; s < 3; ++s) {
            const char* colour = kColours[static_cast<std::size_t>(s)];
            std::string path;
            for (const BalanceMission& m : missions) {
                const BalanceCell& c = m.cells[s];
                std::optional<double> share;
                if (panel == 0 && c.runs > 0) share = c.winRate;
                // Needs a win to have a median and a positive limit to divide by. The share is
                // capped at 1 so that a point cannot leave the panel.
                if (panel == 1 && c.median && m.timeLimit > 0)
                    share = std::min(1.0, *c.median / m.timeLimit);
                if (!share) {
                    // The blank makes the next point start with "M" (move) instead of "L" (line).
                    // Points for missions 1, 2 and 4 give M, L, M, so no line bridges the gap at
                    // mission 3.
                    path += " ";  // a gap: no point for this mission
                    continue;
                }
                const std::string point = Fixed(x(m.mission), 1) + "," + Fixed(y(panel, *share), 1);
                path += (path.empty() || path.back() == ' ' ? "M" : "L") + point;
                svg << "<circle cx=\"" << Fixed(x(m.mission), 1) << "\" cy=\""
                    << Fixed(y(panel, *share), 1) << "\" r=\"3.5\" fill=\"" << colour
                    << "\"><title>mission " << m.mission << ", "
                    << SkillName(kSkills[static_cast<std::size_t>(s)]) << ": "
                    << (panel == 0 ? Percent(*share) + " won"
                                   : Seconds(*c.median) + " of " + Seconds(m.timeLimit) + " s")
                    << "</title></circle>\n";
            }
            std::string d;
            // The blanks were only markers for gaps and are dropped. A path without any point is
            // then empty and is not drawn.
            for (char ch : path)
                if (ch != ' ') d += ch;
            if (!d.empty())
                svg << "<path d=\"" << d << "\" fill=\"none\" stroke=\"" << colour
                    << "\" stroke-width=\"2\"/>\n";
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

// Every skill's column is 16 characters wide: 6 for the rate, a space and 9 for the median. The
// title lines and the rows must keep the same widths to stay aligned.
std::string BalanceTable(const std::vector<BalanceMission>& missions, const std::string& caption) {
    std::string out = caption + "\n\n";
    char line[256];
    std::snprintf(line, sizeof line, "%7s %5s %7s | %-16s | %-16s | %-16s\n", "mission", "deer",
                  "limit", "novice", "average", "expert");
    out += line;
    std::snprintf(line, sizeof line, "%7s %5s %7s | %6s %9s | %6s %9s | %6s %9s\n", "", "", "",
                  "won", "median", "won", "median", "won", "median");
    out += line;
    for (const BalanceMission& m : missions) {
        std::string cells;
        for (int s = 0; s < 3; ++s) {
            const BalanceCell& c = m.cells[s];
            char cell[64];
            std::snprintf(cell, sizeof cell, " %6s %9s |",
                          c.runs ? Percent(c.winRate).c_str() : "-",
                          c.median ? (Seconds(*c.median) + " s").c_str() : "-");
            cells += cell;
        }
        // Takes off the separator behind the last skill.
        cells.pop_back();
        std::snprintf(line, sizeof line, "%7d %5d %7s |%s\n", m.mission, m.target,
                      (Seconds(m.timeLimit) + " s").c_str(), cells.c_str());
        out += line;
    }
    out +=
        "\n(won: share of the runs won; median: median game seconds of the mission clock the "
        "wins used)\n";
    out += "Unwinnable for an average player (won under 10%): " +
           MissionList(UnwinnableForAverage(missions)) + "\n";
    out += "Trivial for a novice (won over 95%): " + MissionList(TrivialForNovice(missions)) + "\n";
    return out;
}

// Returns 0 when this share's runs succeeded, even if other shares are still to come, and 1 when a
// run of this share failed or something could not be made or written.
int RunBalance(const BalanceOptions& options, std::ostream& log) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const fs::path out = options.out;
    std::error_code error;
    fs::create_directories(out / "shards", error);
    if (error) {
        log << "balance: cannot make " << (out / "shards").string() << ": " << error.message()
            << "\n";
        return 1;
    }
    std::string game = options.game;
    if (game.empty())
        game = (fs::read_symlink("/proc/self/exe", error).parent_path() / "deerhunt").string();
    // Checked once up front, so a wrong path gives one clear message and not a failure for every
    // run.
    if (access(game.c_str(), X_OK) != 0) {
        log << "balance: cannot run the game " << game << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    const std::vector<BalanceJob> jobs = BalanceJobs(options);
    const int parallel = options.jobs > 0 ? options.jobs : CoresAvailable();
    log << "balance: " << jobs.size() << " runs (missions " << options.firstMission << "-"
        << options.lastMission << ", 3 skills, " << options.seeds << " seeds"
        << (options.shards > 1 ? ", share " + std::to_string(options.shard) + " of " +
                                     std::to_string(options.shards)
                               : std::string())
        << "), " << parallel << " at a time\n"
        << std::flush;

    // One child process per run; each plays its run and leaves its row in its folder.
    std::map<pid_t, std::size_t> running;
    // One slot per job, filled by the job's index, so the rows keep the job order whatever order
    // the children end in. The slot of a failed run stays empty.
    std::vector<std::optional<BalanceRow>> rows(jobs.size());
    std::size_t next = 0, done = 0, failed = 0;
    const auto folderOf = [&](std::size_t i) { return out / "runs" / RunName(jobs[i]); };
    // Waits for whichever child ends first, finds its job by process id and collects the result
    // from the job's folder.
    const auto finishOne = [&]() {
        int status = 0;
        pid_t child;
        while ((child = waitpid(-1, &status, 0)) < 0 && errno == EINTR) {
        }
        if (child < 0) return;
        const auto it = running.find(child);
        if (it == running.end()) return;
        const std::size_t i = it->second;
        running.erase(it);
        ++done;
        const fs::path folder = folderOf(i);
        const std::vector<BalanceRow> got = ReadShardRows(ReadFile(folder / "row.csv"));
        // A run counts only with exit status 0 and exactly one readable row, so a child that could
        // not write its row is taken as failed too.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && got.size() == 1) {
            rows[i] = got.front();
            // The folder of a failed run is kept, since the failure message can point to the log
            // inside it.
            if (!options.keepSaves) fs::remove_all(folder, error);
        } else {
            ++failed;
            log << "balance: run " << RunName(jobs[i])
                << " failed: " << ReadFile(folder / "failure.txt") << "\n";
        }
        // Reports about every twentieth of the work: every 12 runs of 240, and every run when
        // there are fewer than 40.
        if (done % std::max<std::size_t>(1, jobs.size() / 20) == 0 || done == jobs.size()) {
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            log << "balance: " << done << " of " << jobs.size() << " runs played"
                << (failed ? " (" + std::to_string(failed) + " failed)" : std::string()) << ", "
                << Fixed(seconds, 1) << " s\n"
                << std::flush;
        }
    };
    // Starts children until the limit is reached or the jobs run out, and then waits for one to
    // end before it looks again.
    while (next < jobs.size() || !running.empty()) {
        if (next < jobs.size() && static_cast<int>(running.size()) < parallel) {
            const std::size_t i = next++;
            const pid_t child = fork();
            if (child == 0) {
                const fs::path folder = folderOf(i);
                auto result = PlayRun(jobs[i], game, folder);
                if (auto* row = std::get_if<BalanceRow>(&result)) {
                    WriteFileAtomically(folder / "row.csv", ShardCsv({*row}));
                    // The child must leave by _exit: returning would carry on the parent's loop in
                    // a second process, and a normal exit would flush copies of the parent's
                    // buffers.
                    _exit(0);
                }
                // The temporary stream is closed at the end of this statement, so the reason is on
                // disk before _exit, which runs no destructors.
                std::ofstream(folder / "failure.txt") << std::get<std::string>(result);
                _exit(1);
            }
            if (child < 0) {
                log << "balance: cannot start a run: " << std::strerror(errno) << "\n";
                ++failed;
                continue;
            }
            running[child] = i;
            continue;
        }
        finishOne();
    }
    if (!options.keepSaves) fs::remove(out / "runs", error);  // only when empty

    std::vector<BalanceRow> mine;
    for (const auto& r : rows)
        if (r) mine.push_back(*r);
    // The number of shares is part of the name, so files from a different split into the same
    // folder are not counted together with these.
    const std::string shardName =
        "rows-" + std::to_string(options.shard) + "-of-" + std::to_string(options.shards) + ".csv";
    // Written even when some runs failed, with the rows there are. Otherwise one failed run would
    // keep the other shares' report from ever being written.
    if (!WriteFileAtomically(out / "shards" / shardName, ShardCsv(mine))) {
        log << "balance: cannot write " << (out / "shards" / shardName).string() << "\n";
        return 1;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    log << "balance: this share took " << Fixed(wall, 1) << " s of wall time on " << parallel
        << " processes at a time\n";

    // The report, once every share is in.
    std::vector<BalanceRow> all;
    // Reads this share's own rows back from its file as well, so the figures are rounded alike
    // whether the work was split or not.
    for (int s = 0; s < options.shards; ++s) {
        const fs::path shard =
            out / "shards" /
            ("rows-" + std::to_string(s) + "-of-" + std::to_string(options.shards) + ".csv");
        if (!fs::exists(shard)) {
            log << "balance: waiting for share " << s << " of " << options.shards
                << "; the element that finishes last writes the report\n";
            return failed ? 1 : 0;
        }
        const std::vector<BalanceRow> part = ReadShardRows(ReadFile(shard));
        all.insert(all.end(), part.begin(), part.end());
    }
    // Joining the shares leaves the rows interleaved by share. Sorting by mission, skill and seed
    // restores the plan's order, so the CSV's order does not depend on the number of shares.
    std::sort(all.begin(), all.end(), [](const BalanceRow& a, const BalanceRow& b) {
        return std::tuple(a.job.mission, static_cast<int>(a.job.skill), a.job.seed) <
               std::tuple(b.job.mission, static_cast<int>(b.job.skill), b.job.seed);
    });
    const std::vector<BalanceMission> summary = Summarise(all);
    // The number of runs is that of the rows found, so it falls short of missions times skills
    // times seeds when runs failed.
    const std::string caption =
        "Deer Hunt balance: missions " + std::to_string(options.firstMission) + "-" +
        std::to_string(options.lastMission) + ", " + std::to_string(options.seeds) +
        (options.seeds == 1 ? " seed" : " seeds") + " per skill (" + std::to_string(all.size()) +
        " runs)";
    const bool written = WriteFileAtomically(out / "balance.csv", BalanceCsv(all)) &&
                         WriteFileAtomically(out / "balance.svg", BalanceSvg(summary, caption)) &&
                         WriteFileAtomically(out / "balance.txt", BalanceTable(summary, caption));
    if (!written) {
        log << "balance: cannot write the report into " << out.string() << "\n";
        return 1;
    }
    log << "balance: wrote " << (out / "balance.csv").string() << ", balance.svg and balance.txt\n"
        << "balance: unwinnable for an average player (won under 10%): "
        << MissionList(UnwinnableForAverage(summary)) << "\n"
        << "balance: trivial for a novice (won over 95%): "
        << MissionList(TrivialForNovice(summary)) << "\n";
    // The report is written even if runs of this share failed, but the status still tells.
    // Failures in other shares do not show here, only in the status of the processes that played
    // them.
    return failed ? 1 : 0;
}

}  // namespace app
