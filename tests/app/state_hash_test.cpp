// The state hash: its text and rounding, and the golden value of a short autoplay run, played in
// process (twice, each in a world of its own) and by the built program with --print-state-hash.
#include "app/state_hash.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "app/autoplay.h"
#include "app/cli.h"
#include "app/game_reset.h"
#include "app/headless.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/progress_store/prefs.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using progress::Prefs;

// The golden run: the built-in player from the opening through three missions on a fixed seed,
// as `deerhunt --headless <these words> --print-state-hash` plays it.
const std::vector<std::string> kGoldenRun = {"--autoplay-missions", "3", "--seed", "1"};

// The state hash at the end of the golden run, the same in every build.
// A change that moves this hash on purpose says why in its commit message.
constexpr std::uint64_t kGoldenStateHash = 0xdcc372e1981ed9e9ull;

// Far more game time than three missions take, so that a player who gets stuck ends the run at
// this limit (and the test fails) instead of hanging it.
constexpr double kLimitSeconds = 1200;

// The failure message of a golden run that ended on `printed`, played by `who`.
std::string Moved(const std::string& who, const std::string& printed) {
    return who + " ends the golden run on state hash " + printed + " (golden " +
           app::HashHex(kGoldenStateHash) +
           "); if the change moves the state on purpose, put the new value in kGoldenStateHash "
           "and say why in the commit message";
}

TEST(StateHash, Fnv1a64OfKnownTexts) {
    EXPECT_EQ(app::Fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(app::Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(app::Fnv1a64("foobar"), 0x85944171f73967e8ull);
    EXPECT_EQ(app::HashHex(0xaf63dc4c8601ec8cull), "af63dc4c8601ec8c");
    EXPECT_EQ(app::HashHex(0x1ull), "0000000000000001");
}

TEST(StateHash, NumbersAreWholeThousandthsRoundedHalfAwayFromZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},       {-0.0f, "0"},           {1.0f, "1000"},       {-2.5f, "-2500"},
        {1.0625f, "1063"}, {-1.0625f, "-1063"},    {0.0004f, "0"},       {-0.0004f, "0"},
        {0.0006f, "1"},    {123.4567f, "123457"},  {1e6f, "1000000000"}, {inf, "inf"},
        {-inf, "-inf"},    {std::nanf(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::Thousandths(c.value), c.text) << c.value;
}

TEST(StateHash, TextHoldsTheStoreByKeyThenEveryObjectInCreationOrder) {
    Prefs::SetString("b key", "two\nlines");
    Prefs::SetInt("a key", -7);
    GameObject* hud = GameObject::Create("HUD");
    GameObject* targets = GameObject::Create("Targets", hud);
    targets->transform().localPosition = {1.0625f, -0.0001f, 250};
    targets->transform().localScale = {2, 2, 2};
    targets->SetActive(false);
    GameObject::Create("Sun")->transform().localRotation = {0, 0.7071068f, 0, 0.7071068f};
    EXPECT_EQ(app::StateText(),
              "store\ta key\tint\t-7\n"
              "store\tb key\tstring\ttwo\\x0alines\n"
              "object\tHUD\t1\tp\t0\t0\t0\tr\t0\t0\t0\t1000\ts\t1000\t1000\t1000\n"
              "object\tHUD/Targets\t0\tp\t1063\t0\t250000\tr\t0\t0\t0\t1000\ts\t2000\t2000\t2000\n"
              "object\tSun\t1\tp\t0\t0\t0\tr\t0\t707\t0\t707\ts\t1000\t1000\t1000\n");
}

TEST(StateHash, MovesWithWhatItCoversAndNotWithFloatNoise) {
    Prefs::SetInt("coins", 10);
    GameObject* deer = GameObject::Create("Deer");
    deer->transform().localPosition = {10, 0, 20};
    const std::uint64_t start = app::StateHash();
    EXPECT_EQ(app::StateHashLine(), "state hash: " + app::HashHex(start));

    // Noise far below a thousandth leaves the hash alone.
    deer->transform().localPosition.x = std::nextafter(10.0f, 11.0f);
    EXPECT_EQ(app::StateHash(), start);

    // Each thing the hash covers moves it, and putting it back restores it.
    const struct {
        const char* what;
        std::function<void(bool)> change;  // true: changed, false: as at the start
    } cases[] = {
        {"a stored value", [](bool on) { Prefs::SetInt("coins", on ? 11 : 10); }},
        {"the name", [&](bool on) { deer->name = on ? "Doe" : "Deer"; }},
        {"the active flag", [&](bool on) { deer->SetActive(!on); }},
        {"the position",
         [&](bool on) { deer->transform().localPosition.z = on ? 20.002f : 20.0f; }},
        {"the rotation",
         [&](bool on) {
             deer->transform().localRotation =
                 on ? engine::Quat::Euler({0, 90, 0}) : engine::Quat::identity();
         }},
        {"the scale", [&](bool on) { deer->transform().localScale.y = on ? 1.5f : 1.0f; }},
    };
    for (const auto& c : cases) {
        c.change(true);
        EXPECT_NE(app::StateHash(), start) << c.what;
        c.change(false);
        EXPECT_EQ(app::StateHash(), start) << c.what;
    }
    // A new object counts too.
    GameObject::Create("Doe");
    EXPECT_NE(app::StateHash(), start);
}

// The golden run in process, in a world of its own, as main() runs it headless: the state hash
// on the frame each mission ends (its scene still up, deer and all), then at the end of the run.
std::vector<std::uint64_t> GoldenRunInProcess() {
    auto parsed = app::ParseCommandLine(kGoldenRun);
    const app::Options& options = std::get<app::Options>(parsed);
    engine::World world;
    app_test::FreshGame();
    engine::Random::InitState(options.seed);
    app::AutoplayOptions playerOptions = app::AutoplayOptionsFor(options);
    playerOptions.lines = nullptr;
    app::Autoplay player(playerOptions);
    std::vector<std::uint64_t> hashes;
    const int status = app::RunHeadless({options.fps, kLimitSeconds, [&] {
                                             const bool done = player.BeforeFrame();
                                             if (player.missionsEnded() > int(hashes.size()))
                                                 hashes.push_back(app::StateHash());
                                             return done;
                                         }});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(player.missionsEnded(), 3) << "the player got stuck";
    hashes.push_back(app::StateHash());
    return hashes;
}

std::string Hexes(const std::vector<std::uint64_t>& hashes) {
    std::string out;
    for (std::uint64_t hash : hashes) out += " " + app::HashHex(hash);
    return out;
}

TEST(StateHash, TheGoldenRunEndsOnTheGoldenHashTwiceInOneProcess) {
    const std::vector<std::uint64_t> first = GoldenRunInProcess();
    const std::vector<std::uint64_t> second = GoldenRunInProcess();
    // Each mission's end and the run's end, the same in both runs.
    ASSERT_EQ(first.size(), 4u) << Hexes(first);
    EXPECT_EQ(first, second) << "two same-seed runs in one process differ:" << Hexes(first)
                             << " then" << Hexes(second);
    EXPECT_EQ(first.back(), kGoldenStateHash)
        << Moved("the game in process", app::HashHex(first.back()));
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The built program of this build (default, sanitizer or release) plays the golden run and
// prints the golden hash as its last line; without the option it prints no hash.
TEST(StateHash, TheBuiltProgramPrintsTheGoldenHashAtTheEndOfTheRun) {
    std::string pattern = (fs::temp_directory_path() / "deerhunt-state-hash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::string words;
    for (const std::string& word : kGoldenRun) words += " " + word;
    const auto run = [&](const std::string& extra, const std::string& save) {
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" +
                                    std::string(DEERHUNT_BINARY) + "' --headless" + words + extra +
                                    " --save-dir '" + (dir / save).string() + "' >'" +
                                    (dir / "stdout.txt").string() + "' 2>/dev/null </dev/null";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
        return ReadAll(dir / "stdout.txt");
    };

    const std::string out = run(" --print-state-hash", "save");
    const std::string prefix = "state hash: ";
    const std::size_t at = out.rfind(prefix);
    ASSERT_NE(at, std::string::npos) << out;
    // The hash line comes last, after the autoplay's summary line.
    EXPECT_TRUE(at > 0 && out[at - 1] == '\n' && out.find('\n', at) == out.size() - 1) << out;
    EXPECT_NE(out.find("autoplay: 3 missions played"), std::string::npos) << out;
    const std::string printed = out.substr(at + prefix.size(), 16);
    EXPECT_EQ(printed, app::HashHex(kGoldenStateHash))
        << Moved("the built program " + std::string(DEERHUNT_BINARY), printed);

    EXPECT_EQ(run("", "plain").find(prefix), std::string::npos);
    fs::remove_all(dir);
}

TEST(StateHash, TheOptionIsAFlag) {
    auto parsed = app::ParseCommandLine({"--print-state-hash"});
    ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
    EXPECT_TRUE(std::get<app::Options>(parsed).printStateHash);
    EXPECT_FALSE(std::get<app::Options>(app::ParseCommandLine({})).printStateHash);
    auto valued = app::ParseCommandLine({"--print-state-hash=1"});
    ASSERT_TRUE(std::holds_alternative<app::CliError>(valued));
    EXPECT_EQ(std::get<app::CliError>(valued).message,
              "deerhunt: --print-state-hash takes no value");
    EXPECT_NE(app::Usage().find("--print-state-hash"), std::string::npos);
}

}  // namespace
