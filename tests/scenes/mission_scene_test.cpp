// The three mission scenes: where they sit in the build list, what they hold, the first frames
// of a mission on a fresh install, the HUD's buttons, and the places deer can be shot, escape and
// be destroyed.
#include "scenes/mission_scene.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_manager.h"
#include "mission/enemy_movement_script.h"
#include "mission/escape_area_detector.h"
#include "platform/engine/camera.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/terrain.h"
#include "platform/engine/ui.h"
#include "platform/sniper_kit/bullet_time_camera.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/input_controller.h"
#include "platform/sniper_kit/score_keeper.h"
#include "scene_fixture.h"
#include "scenes/deer_templates.h"

namespace scenes_test {
namespace {

// Counts the components of one type that the engine finds at the moment of the call, so a scene
// can be held to exactly one of a thing.
template <class T>
std::size_t Count() {
    return engine::FindObjectsOfType<T>().size();
}

// True when the segment a-b passes within `margin` of the box on x/z.
bool PassesNear(Vec3 a, Vec3 b, const engine::Bounds& box, float margin) {
    // Samples points along the segment and ignores height.
    const Vec3 lo = box.min(), hi = box.max();
    const float length = std::hypot(b.x - a.x, b.z - a.z);
    // Samples lie about half a unit apart. A length of 7.3 gives 14 steps, so 15 points some 0.52
    // apart, a gap that is small against the margin of 5 used below. The minimum of one step
    // avoids a division by zero when both ends are the same point, which happens when a waypoint
    // is paired with itself.
    const int steps = std::max(1, static_cast<int>(length / 0.5f));
    for (int i = 0; i <= steps; ++i) {
        const Vec3 p = Vec3::Lerp(a, b, static_cast<float>(i) / static_cast<float>(steps));
        if (p.x >= lo.x - margin && p.x <= hi.x + margin && p.z >= lo.z - margin &&
            p.z <= hi.z + margin)
            return true;
    }
    return false;
}

// How far `p` lies outside the box on x/z (0 inside).
float OutsideBy(Vec3 p, const engine::Bounds& box) {
    const Vec3 lo = box.min(), hi = box.max();
    // Between the two faces both differences are negative, so the 0 wins. Outside, the distance to
    // the nearer face does.
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
    const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
    // Takes the larger of the two distances, not the diagonal: 3 out on x and 4 out on z gives 4,
    // not 5. The result is never more than the true distance, so a minimum checked against it is
    // on the strict side.
    return std::max(dx, dz);
}

// Strict comparisons let rects share an edge: one from x 10 with width 20 does not overlap one
// that starts at x 30.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// A rect without width or height fails too, since it could be neither seen nor touched. Touching
// the screen's border is allowed.
bool OnScreen(const engine::Rect& r) {
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 &&
           r.x + r.width <= engine::ui::kScreenWidth && r.y + r.height <= engine::ui::kScreenHeight;
}

// Short ways to the parts of a loaded mission scene. The lookups run anew at each call, so they
// follow the scene that is loaded at that time.
class MissionSceneTest : public SceneTest {
protected:
    static sniper::GunHandler* Guns() { return engine::FindObjectOfType<sniper::GunHandler>(); }
    // The play area is the detector's box in world space. The scene must already be loaded and
    // hold a detector with a box collider, as neither is checked here.
    static engine::Bounds EscapeArea() {
        auto* detector = engine::FindObjectOfType<EscapeAreaDetector>();
        return detector->GetComponent<engine::BoxCollider>()->bounds();
    }
    // Returns copies of the positions, which stay usable after the objects move or are destroyed.
    static std::vector<Vec3> Positions(const char* tag) {
        std::vector<Vec3> out;
        for (GameObject* g : Tagged(tag)) out.push_back(g->transform().position());
        return out;
    }
    static std::vector<sniper::SpawnPoint*> SpawnPoints() {
        return engine::FindObjectsOfType<sniper::SpawnPoint>();
    }
    // Null for a missing object or one without text, so a test can assert on it before reading.
    static engine::Text* Label(const std::string& path) {
        GameObject* g = At(path);
        return g ? g->GetComponent<engine::Text>() : nullptr;
    }
};

TEST_F(MissionSceneTest, EachWorldSitsAtItsIndexWithItsName) {
    struct Case {
        int index;
        const char* name;
    };
    const std::vector<Case> cases = {{4, "Big Buck 1"}, {5, "red stag"}, {6, "Mission1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(engine::SceneManager::IndexOf(c.name), c.index) << c.name;
        // The name lookup above needs no loaded scene. From here on the checks are about what the
        // load really made active.
        Load(c.index);
        const engine::Scene active = engine::SceneManager::GetActiveScene();
        EXPECT_EQ(active.buildIndex, c.index) << c.name;
        EXPECT_EQ(active.name, c.name) << c.name;
        EXPECT_NE(MissionManager::Instance(), nullptr) << c.name;
    }
    // The other scenes keep their places.
    const std::vector<Case> others = {
        {0, "IntroCinematic"}, {1, "Splash"}, {2, "RateCheck"}, {3, "MainMenu"}, {7, "GameOver"}};
    for (const Case& c : others)
        EXPECT_EQ(engine::SceneManager::IndexOf(c.name), c.index) << c.name;
    // Three worlds and the five others make eight, so a scene added to the list without an entry
    // here is noticed.
    EXPECT_EQ(scenes::BuildList().size(), 8u);
}

TEST_F(MissionSceneTest, EachWorldHoldsTheMissionsContent) {
    for (const scenes::WorldSettings& world : scenes::MissionWorlds()) {
        SCOPED_TRACE(world.name);
        Load(world.buildIndex);

        // One of each mission component, the table and the controller on one object.
        EXPECT_EQ(Count<MissionData>(), 1u);
        EXPECT_EQ(Count<MissionManager>(), 1u);
        EXPECT_EQ(Count<SoundManager>(), 1u);
        EXPECT_EQ(Count<sniper::ScoreKeeper>(), 1u);
        EXPECT_EQ(Count<engine::Terrain>(), 1u);
        EXPECT_EQ(Count<EscapeAreaDetector>(), 1u);
        EXPECT_EQ(Count<AdManager>(), 0u) << "the ad controller comes from the first scene";
        GameObject* controller = At("MissionManager");
        ASSERT_NE(controller, nullptr);
        EXPECT_NE(controller->GetComponent<MissionData>(), nullptr);
        EXPECT_NE(controller->GetComponent<MissionManager>(), nullptr);
        SoundManager* sounds = engine::FindObjectOfType<SoundManager>();
        EXPECT_NE(sounds->GetComponent<engine::AudioSource>(), nullptr);
        // A sound manager without either clip would leave a hit silent, so both references have to
        // be set.
        EXPECT_TRUE(sounds->headShot && sounds->bodyShot);

        // The player, its camera and its guns.
        ASSERT_EQ(Tagged("Player").size(), 1u);
        GameObject* player = Tagged("Player").front();
        engine::Camera* main = engine::Camera::main();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->gameObject().tag, "MainCamera");
        // The camera has to hang directly under the player, and so do the guns checked below.
        EXPECT_EQ(main->gameObject().parent(), player);
        auto* guns = player->GetComponent<sniper::GunHandler>();
        ASSERT_NE(guns, nullptr);
        // The handler must point at the same camera that the engine calls the main one, or aiming
        // and drawing would use different views.
        EXPECT_EQ(guns->camera.get(), main);
        ASSERT_EQ(guns->guns.size(), 6u);
        int shown = 0;
        for (int slot = 0; slot < 6; ++slot) {
            sniper::Gun* gun = guns->guns[static_cast<std::size_t>(slot)].get();
            ASSERT_NE(gun, nullptr) << slot;
            // A gun's place in the list must equal its slot, because the handler's current gun is
            // used as an index into this list.
            EXPECT_EQ(gun->slot, slot);
            EXPECT_EQ(gun->gunName, sniper::Gun::Preset(slot).gunName);
            EXPECT_EQ(gun->gameObject().parent(), player) << slot;
            shown += gun->gameObject().activeSelf() ? 1 : 0;
        }
        EXPECT_EQ(shown, 1) << "only the carried gun is shown";
        EXPECT_TRUE(guns->guns[0]->gameObject().activeSelf()) << "a fresh install carries gun 0";
        EXPECT_NE(player->GetComponent<sniper::FPSInputController>(), nullptr);
        EXPECT_NE(player->GetComponent<sniper::FPSInputControllerMobile>(), nullptr);
        EXPECT_NE(player->GetComponent<sniper::BulletTimeCamera>(), nullptr);

        // Deer places.
        EXPECT_GE(Tagged("Destination").size(), 6u);
        EXPECT_GE(Tagged("EndPoint").size(), 2u);
        const auto points = SpawnPoints();
        EXPECT_GE(points.size(), 3u);
        for (sniper::SpawnPoint* point : points) {
            std::vector<std::string> names;
            for (const auto& t : point->templates) names.push_back(t.name);
            // The order counts as well as the names: a template is chosen by index, and the
            // armoury test below expects index 2 to be Deer_male_prefab.
            EXPECT_EQ(names, (std::vector<std::string>{"Deer_World", "Stag", "Deer_male_prefab",
                                                       "Deer_BareHorn"}));
            EXPECT_TRUE(point->switchedOn);
            // A spawn point's scale is the size of its footprint, and new deer are placed within
            // half of it to either side of the centre.
            const Vec3 scale = point->transform().lossyScale();
            EXPECT_GE(sniper::SpawnPoint::HalfExtent(scale.x), 1) << "a footprint, not a spot";
            EXPECT_GE(sniper::SpawnPoint::HalfExtent(scale.z), 1);
        }
        EXPECT_GE(Tagged("destroyer").size(), 1u);
        // A destroyer works by being touched, so it needs a solid collider and the tag by which it
        // is found.
        for (GameObject* d : Tagged("destroyer")) {
            auto* box = d->GetComponent<engine::Collider>();
            ASSERT_NE(box, nullptr) << d->name;
            EXPECT_FALSE(box->isTrigger) << d->name << " must touch deer, not be passed through";
        }
    }
}

// Checks the positions against one another: deer have to start and walk inside the play area, flee
// to points well outside it, and never brush a destroyer on the way.
TEST_F(MissionSceneTest, DeerPlacesLieWhereTheyWork) {
    for (const scenes::WorldSettings& world : scenes::MissionWorlds()) {
        SCOPED_TRACE(world.name);
        Load(world.buildIndex);
        const engine::Bounds area = EscapeArea();
        auto* terrain = engine::Terrain::activeTerrain();
        ASSERT_NE(terrain, nullptr);
        // The terrain reaches from the origin to its size on x and z. Height is left out, as the
        // ground height is checked separately.
        auto onTerrain = [&](Vec3 p) {
            return p.x >= 0 && p.z >= 0 && p.x <= terrain->size.x && p.z <= terrain->size.z;
        };
        const auto waypoints = Positions("Destination");

        // Waypoints and spawn footprints inside the play area, on the ground.
        for (Vec3 w : waypoints) {
            // The box is tested in all three axes, so a waypoint must also lie within its height.
            EXPECT_TRUE(area.Contains(w));
            EXPECT_NEAR(w.y, terrain->SampleHeight(w), 0.01f);
        }
        for (sniper::SpawnPoint* point : SpawnPoints()) {
            const Vec3 at = point->transform().position();
            const Vec3 scale = point->transform().lossyScale();
            // Half the scale to both sides gives two opposite corners of the footprint. They hold
            // its least and greatest x and z, and so stand for the whole of it against a box.
            for (Vec3 corner :
                 {at + Vec3{scale.x / 2, 0, scale.z / 2}, at - Vec3{scale.x / 2, 0, scale.z / 2}}) {
                // The corner is brought down to the ground first, because the spawn point itself
                // hangs above it and the deer will not.
                EXPECT_TRUE(area.Contains({corner.x, terrain->SampleHeight(corner), corner.z}));
            }
            EXPECT_GT(at.y, terrain->SampleHeight(at)) << "new deer are dropped onto the ground";
        }
        // Escape points on the terrain, far enough outside the play area that a fleeing deer,
        // which stops within its arrival radius, has left it whole.
        for (Vec3 e : Positions("EndPoint")) {
            EXPECT_TRUE(onTerrain(e));
            // The point must be at least 5 out along one axis. Moving an escape point closer could
            // let a deer stop with part of it still inside the area.
            EXPECT_GE(OutsideBy(e, area), 5.0f);
        }
        // No walk between waypoints, nor from a spawn point to a waypoint, comes near a destroyer.
        std::vector<Vec3> starts = waypoints;
        // Deer walk from spawn points to waypoints but not back, so spawn points are added as
        // starts and not as goals.
        for (sniper::SpawnPoint* point : SpawnPoints())
            starts.push_back(point->transform().position());
        for (GameObject* d : Tagged("destroyer")) {
            const engine::Bounds box = d->GetComponent<engine::Collider>()->bounds();
            // Every start is paired with every waypoint, since a deer may be sent from any of them
            // to any other. The margin of 5 leaves room for a deer's body beside the straight
            // line.
            for (Vec3 a : starts)
                for (Vec3 b : waypoints) EXPECT_FALSE(PassesNear(a, b, box, 5)) << d->name;
        }
    }
}

// Stands a deer at each place and fires a line from the player's camera at its head. Scenery put
// between the hide and a deer place makes this fail, and the message names the place and the
// heading.
TEST_F(MissionSceneTest, ShotsFromTheHideReachEveryPlaceDeerStand) {
    for (const scenes::WorldSettings& world : scenes::MissionWorlds()) {
        SCOPED_TRACE(world.name);
        Load(world.buildIndex);
        MissionManager::Instance()->gameOver = true;  // no deer of its own
        Frames(1);
        std::vector<Vec3> places = Positions("Destination");
        for (sniper::SpawnPoint* point : SpawnPoints()) {
            const Vec3 at = point->transform().position();
            const Vec3 half = point->transform().lossyScale() * 0.5f;
            // The centre and two opposite corners stand for the footprint. They are moved down to
            // the ground, where the deer will be once it has landed.
            for (Vec3 p : {at, at + Vec3{half.x, 0, half.z}, at - Vec3{half.x, 0, half.z}})
                places.push_back(scenes::GroundPoint(world, p.x, p.z));
        }
        const Vec3 eye = Guns()->camera->transform().position();
        int kind = 0;
        for (Vec3 place : places) {
            // The head moves round the body with the heading, and in some directions the body
            // could hide it from the hide, so four are tried at each place.
            for (float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
                GameObject* deer =
                    engine::Instantiate(scenes::DeerTemplate(kind), place, Vec3{0, heading, 0});
                kind = (kind + 1) % scenes::kDeerKindCount;
                GameObject* head = deer->FindChild(scenes::kHeadPart);
                // The aim is taken from the placed deer's collider in world space, so it follows
                // the kind, the position and the heading.
                const Vec3 aim = head->GetComponent<engine::BoxCollider>()->bounds().center;
                sniper::HitReceiver* first = FirstReceiver(eye, aim);
                // The first thing hit has to be this very head. A hit on the body, or on anything
                // else that takes hits, does not count.
                EXPECT_TRUE(first && &first->gameObject() == head)
                    << "deer at (" << place.x << ", " << place.z << ") heading " << heading;
                // The deer has to be gone before the next one is placed, or it could stop the next
                // shot. The frame after the call lets the removal take effect.
                engine::Destroy(deer);
                Frames(1);
            }
        }
    }
}

// Follows the first mission from the held first frames to the point where both of its deer are
// walking, once in each world.
TEST_F(MissionSceneTest, AFreshInstallStartsMissionOneWithOneDeer) {
    for (const scenes::WorldSettings& world : scenes::MissionWorlds()) {
        SCOPED_TRACE(world.name);
        SetUp();  // a fresh install for each world
        Load(world.buildIndex);
        // Held (time scale 0), the clock shows its starting time.
        engine::Time::SetTimeScale(0);
        Frames(3);
        // The clock starts at 200 seconds, drawn as 03:20, and the target label reads none of two.
        const std::vector<std::pair<const char*, const char*>> labels = {
            {"HUD/Targets", "0/2"}, {"HUD/Clock", "03:20"}, {"HUD/Mission", "1"},
            {"HUD/Coins", "0"},     {"HUD/HeadShots", "0"}, {"HUD/SlowMotion", "0"}};
        for (const auto& [path, text] : labels) {
            engine::Text* label = Label(path);
            ASSERT_NE(label, nullptr) << path;
            EXPECT_EQ(label->text, text) << path;
        }
        // The mission's own list and the tagged objects in the scene must agree, so no deer is in
        // one without the other.
        ASSERT_EQ(ListedDeer().size(), 1u);
        EXPECT_EQ(Tagged("Enemy").size(), 1u);

        // The first deer lands on the ground inside a spawn point's footprint.
        const Vec3 deer = ListedDeer().front()->transform().position();
        // The height is compared with the ground under the deer's own x and z, not under the spawn
        // point, as the ground may differ between them.
        EXPECT_NEAR(deer.y, scenes::GroundHeight(world, deer.x, deer.z), 0.05f);
        bool inFootprint = false;
        for (sniper::SpawnPoint* point : SpawnPoints()) {
            const Vec3 at = point->transform().position();
            const Vec3 half = point->transform().lossyScale() * 0.5f;
            // One matching footprint is enough, so the results are joined with or. A deer counts
            // as inside when it is no more than half the scale from the centre on both axes.
            inFootprint |= std::fabs(deer.x - at.x) <= half.x && std::fabs(deer.z - at.z) <= half.z;
        }
        EXPECT_TRUE(inFootprint);

        // Running, the clock counts down and the second deer follows within five seconds.
        engine::Time::SetTimeScale(1);
        // These frames carry the clock past its first step, from 03:20 to 03:19, and the label
        // must follow.
        Frames(30);
        EXPECT_EQ(Label("HUD/Clock")->text, "03:19");
        Seconds(5);
        EXPECT_EQ(ListedDeer().size(), 2u);
        Seconds(20);
        // The long wait is there to catch a third deer: the target is two, so spawning has to stop
        // even while time goes on.
        EXPECT_EQ(ListedDeer().size(), 2u) << "no more deer than the target";
        EXPECT_EQ(Tagged("Enemy").size(), 2u);
        // They wander: each has started a walk towards a waypoint by now.
        for (GameObject* d : ListedDeer()) {
            auto* ems = d->GetComponent<EnemyMovementScript>();
            // A count of at least one walk shows that the deer has moved on from where it landed
            // and is not just standing there.
            EXPECT_GE(ems->obstaclesCount, 1) << d->name;
        }
    }
}

// One preference decides two things, the gun in hand and the kind of the first deer.
// GunSelectThree counts from one, so both use index 2.
TEST_F(MissionSceneTest, TheCarriedGunAndTheFirstDeerFollowTheArmoury) {
    progress::Prefs::SetString("GunSelectThree", "true");
    Load(4);
    Frames(1);
    sniper::GunHandler* guns = Guns();
    // The index alone is not enough: the loop below also checks that the object in slot 2 is
    // switched on and the other five are off.
    EXPECT_EQ(guns->currentGun, 2);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(guns->guns[static_cast<std::size_t>(slot)]->gameObject().activeSelf(), slot == 2)
            << slot;
    ASSERT_EQ(ListedDeer().size(), 1u);
    EXPECT_EQ(ListedDeer().front()->name, "Deer_male_prefab") << "template index 2";
}

TEST_F(MissionSceneTest, TheHudIsLaidOutAndWired) {
    for (const scenes::WorldSettings& world : scenes::MissionWorlds()) {
        SCOPED_TRACE(world.name);
        SetUp();
        // Three uses are stored before the load, so that the slow motion button has one to spend
        // below.
        progress::Prefs::SetInt("slowspeed", 3);
        Load(world.buildIndex);
        Frames(1);

        // Every label the controller writes is set, and is the HUD's own.
        MissionManager* mission = MissionManager::Instance();
        const std::vector<std::pair<const char*, engine::Text*>> refs = {
            {"HUD/Coins", mission->Cointext.get()},
            {"HUD/SlowMotion", mission->slomotext.get()},
            {"HUD/HeadShots", mission->showheadshottext.get()},
            {"HUD/Clock", mission->missionTimeText.get()},
            {"HUD/Targets", mission->missionTargetsText.get()},
            {"HUD/Mission", mission->missionNoText.get()}};
        for (const auto& [path, text] : refs) {
            ASSERT_NE(text, nullptr) << path;
            // The controller's reference must be the very label that is drawn. A second label of
            // the same name would take the text without showing it in the right place.
            EXPECT_EQ(text, Label(path)) << path;
        }

        // On the screen, and no two widgets of different objects on top of each other.
        std::vector<engine::Widget*> widgets = At("HUD")->GetComponentsInChildren<engine::Widget>();
        // Guards the pair loop below, which would pass without checking anything on an empty list.
        EXPECT_GE(widgets.size(), 9u);
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            EXPECT_TRUE(OnScreen(widgets[i]->rect)) << widgets[i]->gameObject().Path();
            for (std::size_t j = i + 1; j < widgets.size(); ++j) {
                // Widgets of one object, such as a button and its caption, share their place by
                // design and are not compared.
                if (&widgets[i]->gameObject() == &widgets[j]->gameObject()) continue;
                EXPECT_FALSE(Overlap(widgets[i]->rect, widgets[j]->rect))
                    << widgets[i]->gameObject().Path() << " and "
                    << widgets[j]->gameObject().Path();
            }
        }

        // The buttons reach the controller and the gun handler, also by a touch on the screen.
        auto click = [](const engine::Rect& r) {
            // Click takes its point as fractions of the screen, so the centre in pixels is divided
            // by the screen size. A rect from x 100 with width 50 is clicked at 125 over the
            // screen's width.
            return engine::ui::Click((r.x + r.width / 2) / engine::ui::kScreenWidth,
                                     (r.y + r.height / 2) / engine::ui::kScreenHeight);
        };
        // The click returns the button that took it, so the rect constant and the button in the
        // scene are checked against each other.
        EXPECT_EQ(click(scenes::kSlowMotionButtonRect),
                  At("HUD/SlowMotionButton")->GetComponent<engine::Button>());
        // One of the three stored uses is spent, which shows that the press went through to the
        // controller.
        EXPECT_EQ(progress::Prefs::GetInt("slowspeed"), 2);
        sniper::GunHandler* guns = Guns();
        EXPECT_EQ(click(scenes::kZoomButtonRect),
                  At("HUD/ZoomButton")->GetComponent<engine::Button>());
        // The effect is read from the gun, not from the button, so this fails when the button is
        // drawn but not connected.
        EXPECT_TRUE(guns->CurrentGun()->isScoped);
        EXPECT_EQ(click(scenes::kFireButtonRect),
                  At("HUD/FireButton")->GetComponent<engine::Button>());
        EXPECT_EQ(guns->bulletsFired, 1);
        // The touch controller's own fire and zoom areas lie under the same buttons.
        auto* touch = Tagged("Player").front()->GetComponent<sniper::FPSInputControllerMobile>();
        // If these areas met, one touch could fire the gun and start slow motion together.
        EXPECT_FALSE(Overlap(touch->shootArea, scenes::kSlowMotionButtonRect));
        // The touch controller keeps its own copies of the areas. Moving a HUD button means moving
        // the matching area as well, or a finger on the drawn button would miss it.
        EXPECT_EQ(touch->shootArea.x, scenes::kFireButtonRect.x);
        EXPECT_EQ(touch->shootArea.y, scenes::kFireButtonRect.y);
        EXPECT_EQ(touch->zoomArea.x, scenes::kZoomButtonRect.x);
        EXPECT_EQ(touch->zoomArea.y, scenes::kZoomButtonRect.y);
    }
}

// Deer that run off the play area or into a destroyer are removed by the scene's own volumes.
TEST_F(MissionSceneTest, TheSceneRemovesDeerThatEscapeOrTouchADestroyer) {
    for (const scenes::WorldSettings& world : scenes::MissionWorlds()) {
        SCOPED_TRACE(world.name);
        Load(world.buildIndex);
        // Ending the mission keeps it from sending deer of its own, so the one placed below is the
        // only cause of what happens.
        MissionManager::Instance()->gameOver = true;
        Frames(1);
        const engine::Bounds area = EscapeArea();

        // Stepping over the edge of the play area: gone a second later.
        const Vec3 inside = scenes::GroundPoint(world, area.max().x - 3, world.clearing.z);
        Ref<GameObject> runner =
            engine::Instantiate(scenes::DeerTemplate(1), inside, Vec3{0, 90, 0});
        // The deer spends two frames inside first, so that the move that follows is a real
        // crossing of the edge.
        Frames(2);
        // Marks the end of the log so far. An earlier world has already logged its own escape, and
        // without the mark that line would satisfy the check.
        const std::size_t from = engine::Log::Lines().size();
        // From 3 inside the edge to 6 beyond it in one step, the deer leaves whole, without part
        // of it still in the box.
        runner->transform().SetPosition(
            scenes::GroundPoint(world, area.max().x + 6, world.clearing.z));
        Frames(2);
        EXPECT_TRUE(engine::Log::Contains("Escaped", from));
        // Removal comes a second after the escape, and the extra tenth leaves room for the last
        // frame.
        Seconds(1.1f);
        // The Ref turns false when its object is destroyed, while a plain pointer could not be
        // asked.
        EXPECT_FALSE(runner) << "an escaped deer is removed";

        // Walking into a destroyer: gone at the end of that frame.
        for (GameObject* d : Tagged("destroyer")) {
            const engine::Bounds box = d->GetComponent<engine::Collider>()->bounds();
            // Starts 4 in front of the box on z, so the deer does not touch it yet.
            const Vec3 near = scenes::GroundPoint(world, box.center.x, box.min().z - 4);
            Ref<GameObject> deer = engine::Instantiate(scenes::DeerTemplate(0), near, Vec3{});
            Frames(2);
            // The deer must still be there before the move. Otherwise its absence afterwards would
            // not show that the destroyer removed it.
            ASSERT_TRUE(deer) << d->name;
            // Placed in the middle of the box, the deer touches it whatever its size or heading.
            deer->transform().SetPosition(scenes::GroundPoint(world, box.center.x, box.center.z));
            Frames(2);
            EXPECT_FALSE(deer) << d->name;
        }
    }
}

}  // namespace
}  // namespace scenes_test

namespace scenes_test {
namespace {

// The bushes round each clearing are foliage: a deer standing behind one is still hit, its
// collider answering a ray but letting the bullet through.
TEST_F(MissionSceneTest, BushesAreFoliageThatShotsPassThrough) {
    for (const scenes::WorldSettings& world : scenes::MissionWorlds()) {
        SCOPED_TRACE(world.name);
        Load(world.buildIndex);
        MissionManager::Instance()->gameOver = true;
        Frames(1);
        GameObject* bushes = At("Bushes");
        ASSERT_NE(bushes, nullptr);
        // Without bushes the loop below would have nothing to look at, so this stops the test
        // early.
        ASSERT_FALSE(bushes->children().empty());
        const Vec3 eye = Guns()->camera->transform().position();
        // Counts the shots that really cross a bush. The check after the loop needs at least one,
        // as skipped lines prove nothing.
        int checked = 0;
        for (GameObject* bush : bushes->children()) {
            // The tag is what marks a collider as one that bullets go through, so a bush without
            // it would stop the shot.
            EXPECT_EQ(bush->tag, sniper::kFoliageTag) << bush->name;
            auto* hull = bush->GetComponent<engine::BoxCollider>();
            ASSERT_NE(hull, nullptr) << bush->name;
            // A deer a few metres behind the bush, on the line from the eye through it.
            const Vec3 middle = hull->bounds().center;
            // The direction is flattened to the ground plane, so the 4 added below are measured
            // along the ground and do not shrink with the slope from the eye to the bush.
            Vec3 away = middle - eye;
            away.y = 0;
            const Vec3 behind = middle + away.normalized() * 4;
            GameObject* deer =
                engine::Instantiate(scenes::DeerTemplate(1),
                                    scenes::GroundPoint(world, behind.x, behind.z), Vec3{0, 90, 0});
            GameObject* body = deer->FindChild(scenes::kBodyPart);
            const Vec3 aim = body->GetComponent<engine::BoxCollider>()->bounds().center;
            // Only lines that cross the bush's collider count.
            float at = 0;
            // The direction has length one, so `at` is a distance and can be compared with the
            // distance to the aim point. A bush met at 12 with the deer at 16 counts, while one
            // beyond the deer does not.
            if (hull->bounds().IntersectRay(eye, (aim - eye).normalized(), at) &&
                at < Vec3::Distance(eye, aim)) {
                sniper::HitReceiver* first = FirstReceiver(eye, aim);
                // A hit on any part directly under the deer is accepted, since the question is
                // whether the shot gets through the bush and not where it lands.
                EXPECT_TRUE(first && first->gameObject().parent() == deer)
                    << bush->name << ": the shot goes through to the deer";
                ++checked;
            }
            // The deer is cleared away before the next bush is tried, so that it cannot catch a
            // shot meant for the one after it.
            engine::Destroy(deer);
            Frames(1);
        }
        EXPECT_GT(checked, 0) << "some shot crosses a bush";
    }
}

}  // namespace
}  // namespace scenes_test
