// The scenario runner in process, against a small build list of test scenes and a memory store.
#include "app/scenario.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/progress_store.h"

using namespace engine;
using app::RunnerOptions;
using app::ScenarioContext;
using app::ScenarioRunner;
using progress::Prefs;

namespace {

// Counts the frames it was stepped and the scaled time that passed, on its Text.
class FrameCounter : public Component {
public:
    // Runs once for each stepped frame, which lets a script count frames through expect-text and
    // read the passed game time through expect-int.
    void Update() override {
        ++frames;
        // Needs a Text on the same object. Until the first frame that text stays empty, which is
        // how scripts see that a command stepped nothing.
        GetComponent<Text>()->text = "frames " + std::to_string(frames);
        // Stored as whole milliseconds, because expect-int compares whole numbers; rounding keeps
        // a sum of float steps such as 0.99999 at 1000.
        Prefs::SetInt("elapsed_ms", static_cast<int>(std::lround(Time::time() * 1000)));
    }
    int frames = 0;
};

// Logs one random number on its first frame, so a run shows which seed it had.
class Roller : public Component {
public:
    // Logged in Start, so the line comes with the first frame and not with the load.
    // SeedDecidesTheRandomNumbers repeats this very call with the same range to work out the
    // expected line.
    void Start() override { Log::Debug("roll " + std::to_string(Random::Range(0, 1000000))); }
};

// Makes an object under the given parent with one widget on it. The widget comes back so that the
// caller can set its text, fill or range; the object it sits on belongs to the scene.
template <class W>
W* AddWidget(const char* name, GameObject* parent, Rect rect = {}) {
    auto* w = GameObject::Create(name, parent)->AddComponent<W>();
    w->rect = rect;
    return w;
}

// Each press adds one to the key in the store and logs a line, so a script can see a press through
// expect-int as well as expect-log.
Button* AddButton(const char* name, GameObject* parent, Rect rect, const char* key) {
    auto* b = AddWidget<Button>(name, parent, rect);
    // The listener outlives this call, so it holds a string of its own and not the caller's
    // pointer.
    std::string k = key;
    b->AddListener([k] {
        Prefs::SetInt(k, Prefs::GetInt(k) + 1);
        Log::Debug(k + " pressed");
    });
    return b;
}

// Menu (0): a button that counts presses, texts, an image, a slider, a hidden panel, a locked
// button, two siblings of one name, and a root kept across scene changes.
void BuildMenu() {
    // This root survives a load, so loading Menu twice leaves two roots of this name. The
    // ambiguous path test counts on that.
    auto* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    auto* menu = GameObject::Create("Menu");
    // Covers the same rectangle as Secret in the hidden panel. A click there has to reach this
    // button, so it also shows that hidden buttons take no clicks.
    AddButton("Play", menu, {0, 0, 200, 100}, "plays");
    AddWidget<Text>("Title", menu)->text = "Deer Hunt";
    AddWidget<Image>("Bar", menu)->SetFillAmount(0.25f);
    auto* volume = AddWidget<Slider>("Volume", menu);
    // With the top at 10, "slide Menu/Volume 99" stores 10.
    volume->maxValue = 10;
    // Stores what the slider reports to its listeners, so the key shows both that the action was
    // raised and which value arrived.
    volume->AddListener([](float v) { Prefs::SetInt("volume", static_cast<int>(v)); });
    auto* panel = GameObject::Create("Panel", menu);
    AddButton("Secret", panel, {0, 0, 200, 100}, "secret");
    AddWidget<Text>("Label", panel)->text = "hidden words";
    // Only the panel is switched off. Secret and Label keep their own flags on, which is what
    // "active, parent inactive" means in the print-out.
    panel->SetActive(false);
    // Shown but not interactable, which gives a different message from a hidden button.
    AddButton("Locked", menu, {300, 0, 200, 100}, "locked")->interactable = false;
    // Two children of one name make the path Menu/Twin ambiguous, and a script that uses it must
    // fail instead of taking the first.
    GameObject::Create("Twin", menu);
    GameObject::Create("Twin", menu);
    auto* counter = AddWidget<Text>("Counter", menu);
    // Added to the same object as the Text just made, as FrameCounter looks for its Text there.
    counter->gameObject().AddComponent<FrameCounter>();
    menu->AddComponent<Roller>();
}

// Level (1): a small tree for the print-out.
void BuildLevel() {
    auto* level = GameObject::Create("Level");
    AddWidget<Text>("Score", level)->text = "Score: 0";
    AddWidget<Image>("Fill", level)->SetFillAmount(0.5f);
    // Off is inactive and Deep under it is not, so the print-out must show the two states in
    // different words.
    auto* off = GameObject::Create("Off", level);
    GameObject::Create("Deep", off);
    off->SetActive(false);
}

// One script with the status and the error text it must give. The streams are compared in full, so
// an extra line of output on stderr fails the case too.
struct Case {
    std::string name;
    std::string script;
    int code;
    std::string err;  // the whole of stderr
    // Looks at the engine or the store after the run, for what a script cannot say itself. It
    // defaults to empty, and RunCases skips it then.
    std::function<void()> check = {};
};

class ScenarioTest : public ::testing::Test {
protected:
    // An optional, so that a test can replace the world in the middle of its body and not just at
    // its start.
    std::optional<engine::World> world_;

    void SetUp() override {
        // If a world is still there, emplace destroys it before it builds the new one, so two
        // never exist side by side. This is what makes a second SetUp in one test a fresh start.
        world_.emplace();
        Log::SetEcho(false);
        // Set after the world is made. The indices 0 and 1 are the ones that "load 1" and
        // "expect-scene 0" refer to.
        SceneManager::SetBuildList({{0, "Menu", BuildMenu}, {1, "Level", BuildLevel}});
    }

    // Empties both streams first, so that after each call they hold the output of that run alone.
    // Store, log and scene are left as they are; a test that needs them fresh calls SetUp.
    int Run(const std::string& text, RunnerOptions options = {}) {
        out.str("");
        err.str("");
        return app::RunScenario(text, options, out, err);
    }

    // Runs each case from a fresh engine, store and log.
    void RunCases(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            TearDown();
            // SetUp is virtual, so in a derived fixture this also repeats what that fixture adds,
            // such as the command of CustomCommandTest.
            SetUp();
            EXPECT_EQ(Run(c.script), c.code) << c.name << "\n" << err.str();
            EXPECT_EQ(err.str(), c.err) << c.name;
            if (c.check) {
                // Puts the case's name on failures inside check, which has no access to it.
                SCOPED_TRACE(c.name);
                c.check();
            }
        }
    }

    std::ostringstream out, err;
};

TEST_F(ScenarioTest, EachCommandDoesItsWork) {
    // Steps are worked out from seconds and frame rate: at 60 frames a second, 0.5 s is 30 frames,
    // while 0.51 s is 30.6 and becomes 31. Presses act at once, so the counter's text is still
    // empty after a press without a frame. Time scale changes game time and not the number of
    // frames: one second at 0.5 still takes 60 frames but adds 500 ms. For a fill of 0.25, both
    // 0.2509 and 0.2491 are 0.0009 away and pass.
    const std::vector<Case> cases = {
        {"empty script passes", "", 0, ""},
        {"comments and blank lines only", "# nothing\n\n   # still nothing\n", 0, ""},
        {"set-int then expect-int", "set-int coins 5\nexpect-int coins 5", 0, "",
         [] { EXPECT_EQ(Prefs::GetInt("coins"), 5); }},
        {"negative int", "set-int debt -2147483648\nexpect-int debt -2147483648", 0, ""},
        {"set-string with quotes and escapes",
         "set-string name \"Big \\\"Buck\\\" \\\\ #1\"\nexpect-string name \"Big \\\"Buck\\\" "
         "\\\\ #1\"",
         0, "", [] { EXPECT_EQ(Prefs::GetString("name"), "Big \"Buck\" \\ #1"); }},
        {"missing keys read as 0 and empty", "expect-int nothing 0\nexpect-string nothing \"\"", 0,
         ""},
        {"load by name", "load Menu\nexpect-scene Menu\nexpect-scene 0", 0, "",
         [] { EXPECT_EQ(SceneManager::GetActiveScene().name, "Menu"); }},
        {"load by index switches at once",
         "load 1\nexpect-scene Level\nexpect-text Level/Score "
         "\"Score: 0\"",
         0, ""},
        {"a load keeps kept objects", "load Menu\nload Level\nexpect-active Keeper true", 0, ""},
        {"press runs the button", "load Menu\npress Menu/Play\npress Menu/Play\nexpect-int plays 2",
         0, "", [] { EXPECT_EQ(Prefs::GetInt("plays"), 2); }},
        {"press takes effect before any frame",
         "load Menu\npress Menu/Play\nexpect-int plays 1\nexpect-text Menu/Counter \"\"", 0, ""},
        {"click presses the button under the point",
         "load Menu\nclick 0.05 0.05\nexpect-int plays 1", 0, ""},
        {"click on nothing presses nothing",
         "load Menu\nclick 0.9 0.9\nclick 0.3 0.05\nexpect-int plays 0\nexpect-int locked 0\n"
         "expect-int secret 0",
         0, ""},
        {"slide raises the slider's actions", "load Menu\nslide Menu/Volume 7\nexpect-int volume 7",
         0, ""},
        {"slide clamps to the range", "load Menu\nslide Menu/Volume 99\nexpect-int volume 10", 0,
         ""},
        {"frames steps that many", "load Menu\nframes 3\nexpect-text Menu/Counter \"frames 3\"", 0,
         ""},
        {"wait steps seconds x fps", "load Menu\nwait 0.5\nexpect-text Menu/Counter \"frames 30\"",
         0, ""},
        {"wait rounds a part frame up",
         "load Menu\nwait 0.51\nexpect-text Menu/Counter \"frames 31\"", 0, ""},
        {"wait of a whole number of frames is exact",
         "fps 30\nload Menu\nwait 0.1\nexpect-text Menu/Counter \"frames 3\"", 0, ""},
        {"wait zero steps nothing", "load Menu\nwait 0\nexpect-text Menu/Counter \"\"", 0, ""},
        {"fps changes the frame step",
         "fps 10\nload Menu\nwait 1\nexpect-text Menu/Counter \"frames 10\"\nexpect-int elapsed_ms "
         "1000",
         0, ""},
        {"time-scale slows game time",
         "load Menu\ntime-scale 0.5\nwait 1\nexpect-int elapsed_ms 500\nexpect-text Menu/Counter "
         "\"frames 60\"",
         0, ""},
        {"time-scale zero freezes game time",
         "load Menu\ntime-scale 0\nwait 1\nexpect-int elapsed_ms 0", 0, ""},
        {"expect-active sees hidden parents",
         "load Menu\nexpect-active Menu/Panel false\nexpect-active Menu/Panel/Label false\n"
         "expect-active Menu/Title true",
         0, ""},
        {"hidden objects resolve", "load Menu\nexpect-text Menu/Panel/Label \"hidden words\"", 0,
         ""},
        {"expect-fill within a thousandth",
         "load Menu\nexpect-fill Menu/Bar 0.25\nexpect-fill Menu/Bar 0.2509\nexpect-fill Menu/Bar "
         "0.2491",
         0, ""},
        {"expect-log sees lines of this run",
         "load Menu\npress Menu/Play\nexpect-log \"plays pressed\"", 0, ""},
        {"expect-no-log", "load Menu\nexpect-no-log \"plays pressed\"", 0, ""},
        {"trailing comment and tabs", "load\tMenu   # the menu\r\nexpect-scene Menu#no blank", 0,
         ""},
    };
    RunCases(cases);
}

TEST_F(ScenarioTest, FailuresNameTheLineAndStopThere) {
    const std::vector<Case> cases = {
        {"no object at the path", "load Menu\npress Menu/Nope", 1,
         "line 2: expected an object at Menu/Nope, got none\n"},
        {"nothing loaded yet", "expect-active Menu true", 1,
         "line 1: expected an object at Menu, got none\n"},
        {"two siblings of one name", "load Menu\nexpect-active Menu/Twin true", 1,
         "line 2: expected an object at Menu/Twin, got 2 objects\n"},
        {"two roots of one name", "load Menu\nload Menu\nexpect-active Keeper true", 1,
         "line 3: expected an object at Keeper, got 2 objects\n"},
        {"press a hidden button", "load Menu\npress Menu/Panel/Secret", 1,
         "line 2: expected a pressable button at Menu/Panel/Secret, got a hidden button\n",
         [] { EXPECT_EQ(Prefs::GetInt("secret"), 0); }},
        {"press a locked button", "load Menu\npress Menu/Locked", 1,
         "line 2: expected a pressable button at Menu/Locked, got a button that cannot be "
         "pressed\n",
         [] { EXPECT_EQ(Prefs::GetInt("locked"), 0); }},
        {"press what is no button", "load Menu\npress Menu/Title", 1,
         "line 2: expected a button at Menu/Title, got none\n"},
        {"slide what is no slider", "load Menu\nslide Menu/Title 1", 1,
         "line 2: expected a slider at Menu/Title, got none\n"},
        {"load an unknown name", "load Nowhere", 1,
         "line 1: expected a scene named \"Nowhere\" in the build list, got none\n"},
        {"load an unknown index", "load 9", 1,
         "line 1: expected a scene with build index 9 in the build list, got none\n"},
        {"wrong scene by name", "load Level\nexpect-scene Menu", 1,
         "line 2: expected scene \"Menu\", got \"Level\" (1)\n"},
        {"wrong scene by index", "load Level\nexpect-scene 0", 1,
         "line 2: expected scene 0, got \"Level\" (1)\n"},
        {"no scene yet", "expect-scene Menu", 1, "line 1: expected scene \"Menu\", got none\n"},
        {"wrong int", "set-int coins 5\nexpect-int coins 6", 1,
         "line 2: expected int \"coins\" = 6, got 5\n"},
        {"wrong string", "expect-string who \"Bob\"", 1,
         "line 1: expected string \"who\" = \"Bob\", got \"\"\n"},
        {"wrong text", "load Level\n\n# a comment\nexpect-text Level/Score \"Score: 10\"", 1,
         "line 4: expected text \"Score: 10\", got \"Score: 0\"\n"},
        {"text on an object without one", "load Level\nexpect-text Level \"x\"", 1,
         "line 2: expected a text at Level, got none\n"},
        {"wrong active state", "load Menu\nexpect-active Menu/Panel/Label true", 1,
         "line 2: expected Menu/Panel/Label to be active, got inactive (a parent is hidden)\n"},
        {"wrong active state of a shown object", "load Menu\nexpect-active Menu/Title false", 1,
         "line 2: expected Menu/Title to be inactive, got active\n"},
        {"fill out of tolerance", "load Menu\nexpect-fill Menu/Bar 0.252", 1,
         "line 2: expected fill 0.252, got 0.25\n"},
        {"fill on an object without an image", "load Menu\nexpect-fill Menu/Title 1", 1,
         "line 2: expected an image at Menu/Title, got none\n"},
        {"missing log line", "expect-log \"plays pressed\"", 1,
         "line 1: expected a log line containing \"plays pressed\", got none\n"},
        {"unwanted log line", "load Menu\npress Menu/Play\nexpect-no-log plays", 1,
         "line 3: expected no log line containing \"plays\", got \"plays pressed\"\n"},
        {"control characters in a path cannot forge a line",
         "load Menu\npress \"Menu/\x1b[2J\rline 9: passed\"", 1,
         "line 2: expected an object at Menu/\\x1b[2J\\x0dline 9: passed, got none\n"},
        {"control characters in a text are escaped",
         "expect-string who \"a\x07"
         "b\"",
         1, "line 1: expected string \"who\" = \"a\\x07b\", got \"\"\n"},
        {"stops at the first failure", "expect-int a 1\nset-int b 2\nexpect-int c 3", 1,
         "line 1: expected int \"a\" = 1, got 0\n", [] { EXPECT_EQ(Prefs::GetInt("b"), 0); }},
    };
    RunCases(cases);
}

TEST_F(ScenarioTest, MalformedLinesStopTheRunBeforeAnythingRuns) {
    // Limits are tried just past their edge: 2147483648 is one more than a 32-bit int holds, and
    // 10000001 frames are one too many. The long line is 13 bytes of "set-string k " plus 1048576
    // x's, which makes 1048589. Values are checked here by form and range; whether a path or a
    // scene exists is found out during the run and gives status 1.
    const std::vector<Case> cases = {
        {"unknown command", "set-int ran 1\nload Menu\njump high", 2,
         "line 3: unknown command \"jump\"\n"},
        {"too many arguments", "load Menu Level", 2, "line 1: load takes 1 argument, got 2\n"},
        {"too few arguments", "\nclick 0.5", 2, "line 2: click takes 2 arguments, got 1\n"},
        {"arguments to a bare command", "print-scene now", 2,
         "line 1: print-scene takes no arguments, got 1\n"},
        {"fps not a number", "fps fast", 2,
         "line 1: fps needs a whole number from 1 to 1000, got \"fast\"\n"},
        {"fps zero", "fps 0", 2, "line 1: fps needs a whole number from 1 to 1000, got \"0\"\n"},
        {"seed negative", "seed -1", 2,
         "line 1: seed needs a whole number from 0 to 4294967295, got \"-1\"\n"},
        {"int past 32 bits", "set-int k 2147483648", 2,
         "line 1: set-int needs a whole number from -2147483648 to 2147483647, got "
         "\"2147483648\"\n"},
        {"expected int not a number", "expect-int k ten", 2,
         "line 1: expect-int needs a whole number from -2147483648 to 2147483647, got \"ten\"\n"},
        {"frames real", "frames 1.5", 2,
         "line 1: frames needs a whole number from 0 to 10000000, got \"1.5\"\n"},
        {"wait negative", "wait -1", 2,
         "line 1: wait needs a number of seconds from 0 to 86400 (one game day), got \"-1\"\n"},
        {"wait not a number", "wait soon", 2,
         "line 1: wait needs a number of seconds from 0 to 86400 (one game day), got \"soon\"\n"},
        {"wait nan", "wait nan", 2,
         "line 1: wait needs a number of seconds from 0 to 86400 (one game day), got \"nan\"\n"},
        {"wait over one game day", "wait 86400.5", 2,
         "line 1: wait needs a number of seconds from 0 to 86400 (one game day), got "
         "\"86400.5\"\n"},
        {"frames over ten million", "frames 10000001", 2,
         "line 1: frames needs a whole number from 0 to 10000000, got \"10000001\"\n"},
        {"line over 1 MiB", "set-int ran 1\nset-string k " + std::string(1 << 20, 'x') + "\n", 2,
         "line 2: the line is 1048589 bytes long, over the limit of 1 MiB (1048576 bytes)\n"},
        {"escape sequence in a command name", "go\x1b[31mred\x7f", 2,
         "line 1: unknown command \"go\\x1b[31mred\\x7f\"\n"},
        {"click off the screen", "click 0.5 1.5", 2,
         "line 1: click needs a screen fraction from 0 to 1, got \"1.5\"\n"},
        {"time-scale negative", "time-scale -0.5", 2,
         "line 1: time-scale needs a number from 0 up, got \"-0.5\"\n"},
        {"expect-active not a flag", "expect-active Menu yes", 2,
         "line 1: expect-active needs true or false, got \"yes\"\n"},
        {"expect-fill not a number", "expect-fill Menu/Bar half", 2,
         "line 1: expect-fill needs a number, got \"half\"\n"},
        {"slide not a number", "slide Menu/Volume loud", 2,
         "line 1: slide needs a number, got \"loud\"\n"},
        {"empty name in a path", "press Menu//Play", 2,
         "line 1: object path \"Menu//Play\" has an empty name in it\n"},
        {"path ending in a slash", "expect-text Menu/ x", 2,
         "line 1: object path \"Menu/\" has an empty name in it\n"},
        {"empty path", "press \"\"", 2, "line 1: an empty object path\n"},
        {"unterminated quote", "set-string k \"open", 2, "line 1: unterminated quote\n"},
        {"backslash at the end of a quote", "set-string k \"open\\", 2,
         "line 1: unterminated quote\n"},
        {"unknown escape", "set-string k \"a\\nb\"", 2,
         "line 1: unknown escape \\n inside quotes (only \\\" and \\\\ are known)\n"},
        {"quote inside a word", "set-string k ab\"c\"", 2,
         "line 1: a quote inside a word (put the whole word in quotes)\n"},
        {"text after a closing quote", "set-string k \"ab\"c", 2,
         "line 1: a closing quote must end its word\n"},
        {"malformed line 40 runs none of 1..39",
         [] {
             std::string s = "set-int ran 1\nload Menu\n";
             for (int i = 3; i < 40; ++i) s += "press Menu/Play\n";
             return s + "wait forever\n";
         }(),
         2,
         "line 40: wait needs a number of seconds from 0 to 86400 (one game day), got "
         "\"forever\"\n"},
    };
    // Not RunCases, because every case here gets the same extra checks that nothing ran.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        EXPECT_EQ(Run(c.script), 2) << c.name;
        EXPECT_EQ(err.str(), c.err) << c.name;
        // Some scripts set this key on a good line ahead of the bad one. A runner that worked line
        // by line would leave it at 1.
        EXPECT_EQ(Prefs::GetInt("ran"), 0) << c.name << ": a line ran";
        EXPECT_EQ(Prefs::GetInt("plays"), 0) << c.name << ": a line ran";
        // Nothing may have been loaded either, even where "load Menu" stands before the malformed
        // line.
        EXPECT_FALSE(SceneManager::GetActiveScene().IsValid()) << c.name << ": a line ran";
    }
}

TEST_F(ScenarioTest, StartsFromNothingLoadedEveryRun) {
    // Leaves a loaded scene and a slowed clock behind, the two things the following runs must not
    // inherit. No SetUp comes in between, so it is the runner itself that has to clear them.
    ASSERT_EQ(Run("load Menu\nframes 2\ntime-scale 0.25"), 0) << err.str();
    EXPECT_EQ(Run("expect-scene Menu"), 1);
    EXPECT_EQ(err.str(), "line 1: expected scene \"Menu\", got none\n");
    // A new run starts at full speed again.
    EXPECT_EQ(Run("load Menu\nwait 1\nexpect-int elapsed_ms 1000"), 0) << err.str();
}

TEST_F(ScenarioTest, LogLinesFromBeforeTheRunDoNotCount) {
    // Written before the run and still in the log when it starts, so the first check fails only if
    // the runner remembers where its own lines begin. The second run asks the opposite question.
    Log::Debug("plays pressed long ago");
    EXPECT_EQ(Run("expect-log \"plays pressed\""), 1);
    EXPECT_EQ(Run("expect-no-log \"long ago\""), 0) << err.str();
}

TEST_F(ScenarioTest, LogChecksCountFromTheRunsStartWhenOldLinesAreDropped) {
    // A full ring: the lines from before the run are dropped one by one as the run logs.
    Log::SetKeptLines(4);
    // Ten lines into a log that keeps four: it is full when the run starts, so each new line
    // pushes out an old one. A start remembered as a plain position in the list would then point
    // at the wrong line.
    for (int i = 0; i < 10; ++i) Log::Debug("plays pressed before the run");
    // Checks all three moments: nothing counts before the press, the press is found after it, and
    // the old lines stay out of sight to the end.
    EXPECT_EQ(Run("expect-no-log \"plays pressed\"\nload Menu\npress Menu/Play\n"
                  "expect-log \"plays pressed\"\nexpect-no-log \"before the run\""),
              0)
        << err.str();
    // Back to the usual size, so that the small log does not reach beyond this test.
    Log::SetKeptLines(Log::kDefaultKeptLines);
}

TEST_F(ScenarioTest, SeedDecidesTheRandomNumbers) {
    // Works out the line Roller logs for a seed: the first number drawn after seeding, from the
    // same range. It disturbs the generator, which does no harm because each run seeds it again.
    auto rollFor = [](std::uint32_t seed) {
        Random::InitState(seed);
        return "roll " + std::to_string(Random::Range(0, 1000000));
    };
    const std::string seven = rollFor(7), nine = rollFor(9);
    // If the two seeds rolled the same number, the checks below could not tell which one was used.
    ASSERT_NE(seven, nine);
    // The braces fill RunnerOptions in order: seed 7, then 60 frames a second.
    EXPECT_EQ(Run("load Menu\nframes 1\nexpect-log \"" + seven + "\"", {7, 60}), 0) << err.str();
    // The option says 7 and the script says 9. The script's own line wins.
    EXPECT_EQ(Run("seed 9\nload Menu\nframes 1\nexpect-log \"" + nine + "\"", {7, 60}), 0)
        << err.str();
    EXPECT_EQ(Run("load Menu\nframes 1\nexpect-log \"" + rollFor(1) + "\""), 0)
        << "the default seed is 1: " << err.str();
}

TEST_F(ScenarioTest, RunnerOptionsSetTheFrameRate) {
    // One second at 25 frames a second is 25 frames, where the default rate would give 60.
    EXPECT_EQ(Run("load Menu\nwait 1\nexpect-text Menu/Counter \"frames 25\"", {1, 25}), 0)
        << err.str();
}

TEST_F(ScenarioTest, PrintSceneShowsTheTreeFlagsAndWidgets) {
    // Printed once with nothing loaded and once with Level, so the output holds both forms one
    // after the other.
    ASSERT_EQ(Run("print-scene\nload Level\nprint-scene"), 0) << err.str();
    EXPECT_EQ(out.str(),
              "scene none\n"
              "scene \"Level\" (1)\n"
              "  Level [active]\n"
              "    Score [active] text \"Score: 0\"\n"
              "    Fill [active] fill 0.5\n"
              "    Off [inactive]\n"
              "      Deep [active, parent inactive]\n");
}

TEST_F(ScenarioTest, PrintSceneMarksKeptRootsAndButtons) {
    // Only the kept root of Menu is still there after the second load, marked as kept and listed
    // before the new scene's own root.
    ASSERT_EQ(Run("load Menu\nslide Menu/Volume 2.5\nload Level\nprint-scene"), 0) << err.str();
    EXPECT_EQ(out.str(),
              "scene \"Level\" (1)\n"
              "  Keeper [active] kept\n"
              "  Level [active]\n"
              "    Score [active] text \"Score: 0\"\n"
              "    Fill [active] fill 0.5\n"
              "    Off [inactive]\n"
              "      Deep [active, parent inactive]\n");
    ASSERT_EQ(Run("load Menu\nslide Menu/Volume 2.5\nprint-scene"), 0) << err.str();
    const std::string s = out.str();
    // Only chosen lines are looked for, in no order. The indent is part of the text: two blanks
    // for a root and two more for each level, so Secret under Menu/Panel has six. Secret and
    // Locked are both not pressable, one through its hidden parent and one through its own flag.
    for (const char* line :
         {"    Play [active] button\n", "    Volume [active] slider 2.5 (0 to 10)\n",
          "      Secret [active, parent inactive] button (not pressable)\n",
          "    Locked [active] button (not pressable)\n", "    Bar [active] fill 0.25\n"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "in:\n" << s;
}

TEST_F(ScenarioTest, PrintStoreListsEntriesSortedByKey) {
    // "b" is stored before "a" but printed after it, so the list follows the keys and not the
    // order of writing. Strings are printed with the same quotes and escapes a script uses, ints
    // without quotes.
    ASSERT_EQ(Run("print-store\nset-int b 2\nset-string a \"x \\\"y\\\"\"\nprint-store"), 0)
        << err.str();
    EXPECT_EQ(out.str(),
              "store: 0 entries\n"
              "store: 2 entries\n"
              "  \"a\" = \"x \\\"y\\\"\"\n"
              "  \"b\" = 2\n");
}

// A command registered from outside, the way game code adds `shoot DEER ZONE`.
class CustomCommandTest : public ScenarioTest {
protected:
    // The base comes first, as it makes the new world in which the command is then registered;
    // RunCases goes through here again for each case.
    void SetUp() override {
        ScenarioTest::SetUp();
        ScenarioRunner::AddCommand(
            "shoot", 1, 2,
            [this](const std::vector<std::string>& args, ScenarioContext& ctx) {
                // Noted before anything can fail, so calls holds the script line of each time the
                // handler was entered.
                calls.push_back(ctx.line());
                GameObject* target = ctx.Resolve(args[0]);
                // Resolve has already failed the line with its own message when it returns null,
                // so the handler just leaves.
                if (!target) return;
                ctx.StepFrames(2);
                if (args.size() > 1 && args[1] == "miss")
                    ctx.Fail("expected a hit on " + args[0] + ", got a miss");
            },
            [](const std::vector<std::string>& args) -> std::string {
                // The checker sees the words before any line runs. An empty answer accepts them,
                // any other is the error text and stops the script with status 2. The zone is
                // optional, so it is looked at only when a second word is there.
                if (args.size() > 1 && args[1] != "head" && args[1] != "miss")
                    return "shoot needs a zone, got " + app::scenario_args::Quote(args[1]);
                return "";
            });
    }
    std::vector<int> calls;
};

TEST_F(CustomCommandTest, RunsWithTheRunnersHelpers) {
    EXPECT_TRUE(ScenarioRunner::HasCommand("shoot"));
    EXPECT_EQ(Run("load Menu\nshoot Menu/Title head\nexpect-text Menu/Counter \"frames 2\""), 0)
        << err.str();
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST_F(CustomCommandTest, FailsChecksAndCountsLikeBuiltIns) {
    // The first two cases fail inside the handler and give status 1, the other two are refused
    // beforehand and give 2. "1 or 2 arguments" comes from the limits given at registration.
    const std::vector<Case> cases = {
        {"handler failure", "load Menu\nshoot Menu/Title miss", 1,
         "line 2: expected a hit on Menu/Title, got a miss\n"},
        {"path failure through the context", "load Menu\nshoot Menu/Twin", 1,
         "line 2: expected an object at Menu/Twin, got 2 objects\n"},
        {"checker rejects before running", "load Menu\nshoot Menu/Title leg", 2,
         "line 2: shoot needs a zone, got \"leg\"\n"},
        {"argument count", "shoot a b c", 2, "line 1: shoot takes 1 or 2 arguments, got 3\n"},
    };
    RunCases(cases);
    EXPECT_TRUE(ScenarioRunner::RemoveCommand("shoot"));
    // The second removal finds nothing and says so, and a script that still uses the name is told
    // that the command is unknown.
    EXPECT_FALSE(ScenarioRunner::RemoveCommand("shoot"));
    EXPECT_EQ(Run("shoot Menu"), 2);
    EXPECT_EQ(err.str(), "line 1: unknown command \"shoot\"\n");
}

TEST(ScenarioRegistry, RefusesCommandsThatCouldNotRun) {
    Log::SetEcho(false);
    // The log may hold lines from before this test, so the search for the two refusals starts
    // here.
    const std::size_t from = Log::Lines().size();
    // The braces make an empty function, which could not be called, so the command must be refused
    // at registration and not in the middle of a script.
    ScenarioRunner::AddCommand("no-handler", 0, 0, {});
    // At least 2 and at most 1 argument: no line could ever meet both limits.
    ScenarioRunner::AddCommand("backwards", 2, 1, [](const auto&, ScenarioContext&) {});
    EXPECT_FALSE(ScenarioRunner::HasCommand("no-handler"));
    EXPECT_FALSE(ScenarioRunner::HasCommand("backwards"));
    EXPECT_TRUE(Log::Contains("scenario: command \"no-handler\" not added", from));
    EXPECT_TRUE(Log::Contains("scenario: command \"backwards\" not added", from));
}

TEST(ScenarioRegistry, HasEveryBuiltInCommand) {
    // The names are checked one by one, so a command that goes missing is named in the failure.
    for (const char* name :
         {"seed",          "fps",          "set-int",    "set-string",    "load",
          "wait",          "frames",       "press",      "click",         "slide",
          "time-scale",    "expect-scene", "expect-int", "expect-string", "expect-text",
          "expect-active", "expect-fill",  "expect-log", "expect-no-log", "print-scene",
          "print-store"})
        EXPECT_TRUE(ScenarioRunner::HasCommand(name)) << name;
}

TEST(ScenarioWords, SplitsQuotesAndComments) {
    struct W {
        std::string name, line;
        std::vector<std::string> words;
    };
    // A # outside quotes starts a comment even right behind a word, so "x y#z" gives x and y,
    // while "#1" in quotes stays text. Backslashes are special inside quotes alone. An empty pair
    // of quotes is still a word, which is how a script passes an empty string, and a carriage
    // return at the end is dropped like a blank.
    const std::vector<W> cases = {
        {"plain words", "press Menu/Play", {"press", "Menu/Play"}},
        {"runs of blanks and tabs", "  a \t b  ", {"a", "b"}},
        {"quoted blanks", "x \"a b  c\" y", {"x", "a b  c", "y"}},
        {"empty quoted word", "x \"\"", {"x", ""}},
        {"hash inside quotes is text", "x \"#1\" # gone", {"x", "#1"}},
        {"hash right after a word", "x y#z", {"x", "y"}},
        {"escapes", R"(x "a\"b\\c")", {"x", "a\"b\\c"}},
        {"backslash outside quotes is text", R"(x a\b)", {"x", R"(a\b)"}},
        {"quote then comment", "x \"a\"# c", {"x", "a"}},
        {"only a comment", "# all of it", {}},
        {"carriage return", "x y\r", {"x", "y"}},
    };
    for (const auto& c : cases) {
        auto got = app::SplitScenarioLine(c.line);
        // Error and words come back together, so a line that was split well must also have left
        // the error empty.
        EXPECT_EQ(got.error, "") << c.name;
        EXPECT_EQ(got.words, c.words) << c.name;
    }
}

// Adds nothing to the fixture; it groups the tests that read scripts from disk under a name of
// their own.
class ScenarioFileTest : public ScenarioTest {};

TEST_F(ScenarioFileTest, UnreadableFilesAreStatusTwo) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "deerhunt-scenario-XXXXXX").string();
    // Fills in the X's of pattern in place, which is why dir is made from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string missing = (dir / "missing.scenario").string();
    // These calls go past the fixture's Run, so err is emptied by hand between them. The file was
    // never created, and the message ends with the system's own reason.
    EXPECT_EQ(app::RunScenarioFile(missing, {}, out, err), 2);
    EXPECT_EQ(err.str(),
              "deerhunt: cannot read scenario " + missing + ": No such file or directory\n");
    err.str("");
    // A folder can be opened on some systems without an error, so it has a message of its own.
    EXPECT_EQ(app::RunScenarioFile(dir.string(), {}, out, err), 2);
    EXPECT_EQ(err.str(), "deerhunt: cannot read scenario " + dir.string() + ": it is a folder\n");

    const std::string good = (dir / "good.scenario").string();
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the runner reads it.
    std::ofstream(good) << "load Menu\nexpect-scene 0\n";
    err.str("");
    // The good file shows that the two failures above came from the paths and not from the way the
    // runner is called.
    EXPECT_EQ(app::RunScenarioFile(good, {}, out, err), 0) << err.str();
    std::filesystem::remove_all(dir);
}

}  // namespace
