// The company splash: its timetable, the touch that starts the title, and the prompt's blink.
#include "presentation/company_name.h"

#include <gtest/gtest.h>

#include <cmath>

#include "opening_fixture.h"
#include "platform/engine/ui.h"

namespace opening_test {
namespace {

// Counts the first-frame steps of the title group, which the splash only has to show.
struct TitleProbe : engine::Component {
    int starts = 0;
    void Start() override { ++starts; }
};

class CompanyNameTest : public OpeningTest {
protected:
    void SetUp() override {
        OpeningTest::SetUp();
        GameObject* root = GameObject::Create("Splash");
        root->AddComponent<engine::AudioSource>();
        splash = root->AddComponent<CompanyName>();
        auto piece = [&](const char* name, engine::Vec3 at, engine::Vec3 scale) {
            GameObject* g = GameObject::Create(name, root);
            g->transform().SetPosition(at);
            g->transform().localScale = scale;
            return g;
        };
        splash->logo = logo = piece("logo", {640, -150, 0}, {0.8f, 0.8f, 1});
        splash->comanyName = name = piece("comanyName", {0, -2.5f, 0}, {1, 1, 1});
        splash->eclipse = eclipse = piece("eclipse", {640, 300, 0}, {0, 1, 1});
        splash->line = line = piece("line", {640, 350, 0}, {0, 1, 1});
        splash->line2 = line2 = piece("line2", {640, 260, 0}, {0, 1, 1});
        prompt = piece("touchIndicater", {}, {1, 1, 1});
        promptText = prompt->AddComponent<engine::Text>();
        promptText->color = {0.2f, 0.4f, 0.6f, 1};
        prompt->SetActive(false);
        splash->touchIndicater = prompt;
        GameObject* touch = piece("TouchScreenbtn", {}, {1, 1, 1});
        button = touch->AddComponent<engine::Button>();
        button->rect = {0, 0, 1280, 720};
        button->AddListener([s = Ref<CompanyName>(splash)] {
            if (s) s->onToucStart();
        });
        touch->SetActive(false);
        splash->TouchScreenbtn = touch;
        GameObject* title = piece("gameLogo", {}, {1, 1, 1});
        probe = title->AddComponent<TitleProbe>();
        title->SetActive(false);
        splash->gameLogo = title;
        splash->logosound = engine::MakeClip("logosound");
        splash->logosound2 = engine::MakeClip("logosound2");
        splash->eclipsesound = engine::MakeClip("eclipsesound");
        splash->line1sound = engine::MakeClip("line1sound");
        engine::Audio::Clear();
        Engine::FlushAwake();  // the splash starts with its creation
    }

public:
    CompanyName* splash = nullptr;
    GameObject *logo, *name, *eclipse, *line, *line2, *prompt;
    engine::Text* promptText = nullptr;
    engine::Button* button = nullptr;
    TitleProbe* probe = nullptr;
};

TEST_F(CompanyNameTest, Timetable) {
    RunTo(12);
    using Play = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(Played("Splash"), (std::vector<Play>{{"logosound", 0},
                                                   {"logosound2", FrameAt(2.4)},
                                                   {"eclipsesound", FrameAt(3.6)},
                                                   {"line1sound", FrameAt(5.1)},
                                                   {"line1sound", FrameAt(5.6)}}));
    EXPECT_FALSE(Shown(&probe->gameObject())) << "no touch, no title";
    EXPECT_EQ(probe->starts, 0);
}

// Where each tween has its object when it is over, and a moment before.
TEST_F(CompanyNameTest, TweensLandWhereTheyShould) {
    enum What { kPosX, kPosY, kScaleX, kScaleY };
    struct Case {
        const char* name;
        double at;  // seconds after the start
        GameObject* CompanyNameTest::*object;
        What what;
        float expected;
    };
    using T = CompanyNameTest;
    const Case cases[] = {
        {"logo half way up: ease-out sine", 0.35, &T::logo, kPosY, -150 + 650 * 0.70710678f},
        {"logo up", 0.7, &T::logo, kPosY, CompanyName::kLogoHeight},
        {"logo x kept", 0.7, &T::logo, kPosX, 640},
        {"logo still at its scene scale", 2.4, &T::logo, kScaleX, 0.8f},
        {"logo popped", 2.5, &T::logo, kScaleX, 1},
        {"logo popped on y", 2.5, &T::logo, kScaleY, 1},
        {"name half way", 3.15, &T::name, kPosY, -2.5f + 4 * 0.70710678f},
        {"name up", 3.9, &T::name, kPosY, CompanyName::kNameHeight},
        {"eclipse not yet wide", 3.6, &T::eclipse, kScaleX, 0},
        {"eclipse wide", 4.1, &T::eclipse, kScaleX, CompanyName::kEclipseWidth},
        {"eclipse height kept", 4.1, &T::eclipse, kScaleY, 1},
        {"first line grown", 5.6, &T::line, kScaleX, 1},
        {"second line not yet", 5.6, &T::line2, kScaleX, 0},
        {"second line grown", 6.1, &T::line2, kScaleX, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        RunTo(c.at);
        const engine::Transform& t = (this->*c.object)->transform();
        const float values[] = {t.position().x, t.position().y, t.localScale.x, t.localScale.y};
        EXPECT_NEAR(values[c.what], c.expected, 1e-3f) << c.name;
    }
}

TEST_F(CompanyNameTest, ThePromptAndTheButtonShowAtSixPointSix) {
    RunTo(6.59);
    EXPECT_FALSE(Shown(prompt));
    EXPECT_FALSE(button->pressable());
    RunTo(6.6);
    EXPECT_TRUE(Shown(prompt));
    EXPECT_TRUE(button->pressable());
}

// A touch shows the title group at once wherever it falls from 6.6 s on, and only the first
// one counts; before 6.6 s the hidden button takes none.
TEST_F(CompanyNameTest, Touch) {
    struct Case {
        const char* name;
        double at;
        bool starts;
    };
    for (const Case& c :
         {Case{"before the button shows", 6.0, false}, Case{"as it shows", 6.6, true},
          Case{"before the blink", 7.0, true}, Case{"while the prompt blinks", 9.0, true}}) {
        SetUp();
        RunTo(c.at);
        const bool pressed = engine::ui::Click(0.5f, 0.5f) != nullptr;
        EXPECT_EQ(pressed, c.starts) << c.name;
        EXPECT_EQ(Shown(&probe->gameObject()), c.starts) << c.name << ": shown at once";
        Engine::Step(kFrame);
        EXPECT_EQ(probe->starts, c.starts ? 1 : 0) << c.name;
        engine::ui::Click(0.5f, 0.5f);  // a second touch changes nothing
        RunTo(c.at + 1);
        EXPECT_EQ(probe->starts, c.starts ? 1 : 0) << c.name << ": second touch";
    }
}

// A touch before 7.6 s does not hold the splash's last step back.
TEST_F(CompanyNameTest, AnEarlyTouchStillLetsTheBlinkStartAtSevenPointSix) {
    RunTo(7.0);
    splash->onToucStart();
    RunTo(7.6);
    EXPECT_EQ(promptText->color.a, 1) << "the blink moves from the next frame";
    RunTo(7.6 + 0.35);
    EXPECT_NEAR(promptText->color.a, 0.5f, 1e-3f);
}

// The prompt fades out and in over 1.4 s without end; only its alpha changes.
TEST_F(CompanyNameTest, BlinkPingPongs) {
    struct Case {
        double after;  // seconds after 7.6
        float alpha;
    };
    for (const Case c : {Case{0.35, 0.5f}, Case{0.7, 0}, Case{1.05, 0.5f}, Case{1.4, 1},
                         Case{1.75, 0.5f}, Case{14.0, 1}, Case{14.7, 0}}) {
        RunTo(7.6 + c.after);
        EXPECT_NEAR(promptText->color.a, c.alpha, 1e-3f) << c.after << " s into the blink";
        EXPECT_EQ(promptText->color.r, 0.2f);
        EXPECT_EQ(promptText->color.g, 0.4f);
        EXPECT_EQ(promptText->color.b, 0.6f);
    }
}

// During the title's slow-down (the game clock at a tenth) the blink moves a tenth as far each
// frame; once the clock is back to 1 it moves at full speed again.
TEST_F(CompanyNameTest, BlinkSlowsWithTheGameClock) {
    RunTo(7.6 + 0.1);
    auto stepAlpha = [&] {
        const float before = promptText->color.a;
        Engine::Step(kFrame);
        return std::fabs(promptText->color.a - before);
    };
    const float full = kFrame / CompanyName::kBlinkHalfPeriod;
    EXPECT_NEAR(stepAlpha(), full, 1e-4f) << "normal speed";
    engine::Time::SetTimeScale(0.1f);
    Engine::Step(kFrame);  // the new scale applies from the next frame
    EXPECT_NEAR(stepAlpha(), full / 10, 1e-5f) << "a tenth";
    engine::Time::SetTimeScale(1);
    Engine::Step(kFrame);
    EXPECT_NEAR(stepAlpha(), full, 1e-4f) << "full speed again";
}

TEST_F(CompanyNameTest, WithoutATouchNothingMovesOn) {
    RunTo(120);
    EXPECT_FALSE(Shown(&probe->gameObject()));
    EXPECT_FALSE(engine::SceneManager::LoadPending());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 9);
}

// A scene that left settings empty gets its other steps and an error line per gap.
TEST_F(CompanyNameTest, MissingSettingsAreSkippedWithALogLine) {
    splash->eclipse.reset();
    splash->line1sound.reset();
    engine::Destroy(promptText);
    RunTo(9);
    EXPECT_TRUE(engine::Log::Contains("CompanyName: eclipse is not set"));
    EXPECT_TRUE(engine::Log::Contains("CompanyName: line1sound is not set"));
    EXPECT_TRUE(engine::Log::Contains("CompanyName: touchIndicater's text label is not set"));
    EXPECT_EQ(line2->transform().localScale.x, 1) << "later steps still ran";
    std::size_t lines = 0;
    for (const auto& l : engine::Log::Lines())
        lines += l.text.find("text label") != std::string::npos;
    EXPECT_EQ(lines, 1u) << "the blink stops instead of logging every frame";
}

}  // namespace
}  // namespace opening_test
