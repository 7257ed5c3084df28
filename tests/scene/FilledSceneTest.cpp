// What the places fill does its work on the built scene: the A, B and X options show over the
// object the player stands by; the letterbox slides over the view with its caption, and the
// opening plays between its bars with the skip hint; the tips the hall and the dream's waking
// show close with OK; the hallway masters' chi floats; the bestiary shows a picture of the enemy;
// the developer's tip finds the store's tab; an enemy shows his health and name and has a voice;
// the dream's sensei talks in the tall bubble.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/CombatTemplates.h"
#include "combat/Enemy.h"
#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "progression/BeastmasterScreen.h"
#include "shell/CutsceneBars.h"
#include "shell/Interactive.h"
#include "shell/Menu.h"
#include "shell/MenuTabs.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "shell/TipCanvas.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "world/HallSensei.h"
#include "world/HallwayMaster.h"
#include "world/IntroStreetPlace.h"
#include "world/SceneEffects.h"
#include "world/SpaceDreamBag.h"
#include "world/SpaceDreamController.h"

namespace {

// Drives the built scene as a player would and reads back what is drawn. The constructor runs a
// frame and hands the scene to the world; each test then finds its objects by name or through
// their static instances, moves the player, opens a screen or loads a state, and runs frames
// before looking. The checks rest on visible results such as active objects, sprite names, texts
// and edges in world units. Hub objects need OpenHub first, since it stores the sensei's state and
// switches the hub on.
class FilledScene : public testsupport::BuiltSceneTest {
protected:
    FilledScene() {
        RunFrames(1);
        HandToTheWorld();
    }

    // Throws instead of returning null, so a misspelt or absent name ends the test with that name
    // in the failure. The fatal ASSERT macros cannot be used here, as they need a function that
    // returns void. Switched-off objects are found too, which the checks on the hidden game UI
    // rely on.
    engine::Object& Found(const std::string& name) {
        engine::Object* o = scene.FindObject(name);
        if (!o) throw std::runtime_error("no " + name + " in the scene");
        return *o;
    }

    void OpenHub() {
        // Stored before the hub is switched on, so whatever reads the state on waking already sees
        // STANDARD.
        Player::instance->senseiState = static_cast<int>(SenseiState::STANDARD);
        Found("Hub").SetActive(true);
        RunFrames(2);
    }

    // The labels and button sprites of the options showing over the object, top to bottom.
    static std::vector<std::pair<std::string, std::string>> OptionsOver(const Interactive& options) {
        std::vector<std::pair<std::string, std::string>> shown;
        const engine::Object* anchor = options.optionsAnchor.get();
        // Without an anchor, with a hidden one or with no options built, the player sees nothing,
        // and all three cases give the same empty list.
        if (!anchor || !anchor->activeInHierarchy() || !options.options) return shown;
        for (engine::Transform* row : options.options->transform().children()) {
            // Rows that are switched off are left out, so the list holds just what the player can
            // see. Each visible row must have a Label child with a Text and a Button child with an
            // Image.
            if (!row->object().activeInHierarchy()) continue;
            const auto* label = row->Find("Label")->object().GetComponent<engine::Text>();
            const auto* button = row->Find("Button")->object().GetComponent<engine::Image>();
            // A button without a picture is listed with an empty name, so it shows up as a
            // mismatch in the comparison and not as a crash.
            shown.emplace_back(label->text, button->sprite ? button->sprite->name : "");
        }
        return shown;
    }
};

TEST_F(FilledScene, StandingByAnObjectShowsItsOptionsOverItAndLeavingHidesThem) {
    OpenHub();
    auto* developer = Found("Developer").GetComponent<Interactive>();
    ASSERT_NE(developer, nullptr);
    EXPECT_TRUE(OptionsOver(*developer).empty()) << "nothing before the player comes";
    // Placed exactly on the developer, so the distance between them is zero whatever the reach of
    // his options.
    Player::instance->transform().SetPosition(developer->transform().position());
    RunFrames(2);
    const auto shown = OptionsOver(*developer);
    // Label, button and order must all match. The sprite names come from the registry, so the
    // pairing is what is fixed here: RATE on A, TIP on B and CAT? on X.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"RATE", Prefabs::instance->buttonA->name}, {"TIP", Prefabs::instance->buttonB->name},
        {"CAT?", Prefabs::instance->buttonX->name}};
    EXPECT_EQ(shown, expected);
    // Over the developer's head, each row lower than the last.
    const engine::Vec3 head = developer->transform().position();
    // Starts far above any row so that the first one passes. After that each row must lie strictly
    // below the one before, which rules out two rows drawn on top of each other.
    float last = 1e9f;
    for (engine::Transform* row : developer->options->transform().children()) {
        const float y = row->position().y;
        EXPECT_GT(y, head.y + 20) << "above him";
        EXPECT_LT(y, last);
        last = y;
    }
    // Five hundred units up is out of reach, and the options must go without anything else being
    // called.
    Player::instance->transform().SetPosition(head + engine::Vec3{0, 500, 0});
    RunFrames(2);
    EXPECT_TRUE(OptionsOver(*developer).empty());

    // The gym door offers its way in.
    auto* door = Found("Gym door").GetComponent<Interactive>();
    Player::instance->transform().SetPosition(door->transform().position());
    RunFrames(2);
    // Stops here if the count is wrong, because front() on an empty vector is undefined.
    ASSERT_EQ(OptionsOver(*door).size(), 1u);
    EXPECT_EQ(OptionsOver(*door).front().first, "ENTER");
}

TEST_F(FilledScene, TheLetterboxSlidesOverTheViewsTopAndBottomWithItsCaption) {
    CutsceneBars* bars = CutsceneBars::instance;
    ASSERT_NE(bars, nullptr);
    const engine::Camera* camera = engine::Camera::main();
    // The orthographic size is half the view's height, so a camera at y 10 with a size of 100 sees
    // from -90 to 110.
    const float top = camera->transform().position().y + camera->orthographicSize;
    const float bottom = camera->transform().position().y - camera->orthographicSize;
    // Gives a bar's lower and upper edge in world units. The drawn height is multiplied by the
    // world scale and halved: a bar drawn 40 high at scale 2, centred on y 100, reaches from 60 to
    // 140.
    const auto edges = [&](const engine::Ref<engine::Object>& bar) {
        const auto* r = bar->GetComponent<engine::SpriteRenderer>();
        const float half = r->DrawnSize().y * bar->transform().lossyScale().y / 2;
        const float y = bar->transform().position().y;
        return std::pair<float, float>{y - half, y + half};
    };
    // A hidden bar may touch the edge of the view but not cross it: the top bar's lower edge is at
    // or above the view's top, and the bottom bar mirrors this.
    EXPECT_GE(edges(bars->topBar).first, top) << "out of sight until a cutscene";
    EXPECT_LE(edges(bars->bottomBar).second, bottom);
    EXPECT_FALSE(bars->topBarText->object().activeInHierarchy());

    bars->SetTopBarText("a caption");
    bars->Show();
    // The bars slide, so their edges mean something only after the slide is over. The state is
    // checked first, to keep the measurements below from being taken on the way.
    RunSeconds(1);
    ASSERT_EQ(bars->state, CutsceneBars::State::SHOWING);
    const auto topShown = edges(bars->topBar);
    const auto bottomShown = edges(bars->bottomBar);
    // Two checks for each bar: it must reach more than 10 units into the view, and its outer edge
    // must lie on or beyond the view's edge, or a strip of scene would show past it.
    EXPECT_LT(topShown.first, top - 10) << "the top bar covers the view's top";
    EXPECT_GE(topShown.second, top);
    EXPECT_GT(bottomShown.second, bottom + 10);
    EXPECT_LE(bottomShown.first, bottom);
    EXPECT_GT(topShown.first, camera->transform().position().y + 20) << "the middle stays in view";
    ASSERT_TRUE(bars->topBarText->object().activeInHierarchy());
    EXPECT_EQ(bars->topBarText->text, "a caption");
    // It is the caption's position that is checked and not its full height: it must lie between
    // the bar's lower edge and the view's top, since the bar may extend out of sight above.
    const float caption = bars->topBarText->transform().position().y;
    EXPECT_GT(caption, topShown.first);
    EXPECT_LT(caption, top) << "the caption sits on the shown part of the bar";
    EXPECT_FALSE(Found("Main UI").activeSelf()) << "the game UI goes meanwhile";

    bars->Hide();
    RunSeconds(1);
    EXPECT_EQ(bars->state, CutsceneBars::State::HIDDEN);
    EXPECT_GE(edges(bars->topBar).first, top);
    EXPECT_TRUE(Found("Main UI").activeSelf());
}

// The opening street fight plays between the bars, the top one saying how to skip it.
TEST_F(FilledScene, TheOpeningPlaysBetweenTheBarsWithTheSkipHint) {
    // The cast gives null if no opening is set or if a different one is, and either ends the test
    // here.
    auto* street = dynamic_cast<IntroStreet*>(NewFighterOpening::current);
    ASSERT_NE(street, nullptr);
    street->Play({});
    // Two frames only, far less than the second allowed for the slide in the letterbox test, so
    // the bars must be marked as showing and the top one partly in view almost from the start.
    RunFrames(2);
    CutsceneBars* bars = CutsceneBars::instance;
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->state, CutsceneBars::State::SHOWING);
    const engine::Camera* camera = engine::Camera::main();
    const float top = camera->transform().position().y + camera->orthographicSize;
    const auto* bar = bars->topBar->GetComponent<engine::SpriteRenderer>();
    // The bar's lower edge, worked out as its centre less half its scaled height. Any overlap with
    // the view is enough here.
    EXPECT_LT(bars->topBar->transform().position().y - bar->DrawnSize().y * bars->topBar->transform().lossyScale().y / 2,
              top)
        << "the top bar is in the view";
    ASSERT_TRUE(bars->topBarText->object().activeInHierarchy());
    EXPECT_EQ(bars->topBarText->text, "Tap with three fingers or press Escape to skip");
}

// The tips of the hall and of the dream's waking are reading tips: each closes with its OK.
TEST_F(FilledScene, TheInventoryTipAndTheTransformTipCloseWithTheirOk) {
    TipCanvas* tips = TipCanvas::instance;
    ASSERT_NE(tips, nullptr);
    for (engine::Object* tip : {tips->inventoryTip.get(), tips->transformTip.get()}) {
        ASSERT_NE(tip, nullptr);
        // A lesson tip would be a different kind, so this is checked before the OK button is
        // relied on to close it.
        EXPECT_FALSE(TipCanvas::IsLessonTip(*tip));
        tips->ShowTip(tip, nullptr);
        RunFrames(1);
        ASSERT_TRUE(tip->activeInHierarchy());
        auto* ok = tip->transform().Find("Tip OK")->object().GetComponent<engine::Button>();
        // Click must report success, so a button that refuses the press fails here and not later
        // as a tip that stays open. The canvas must be free again before the loop shows the second
        // tip.
        ASSERT_TRUE(ok->Click());
        RunFrames(1);
        EXPECT_FALSE(tips->IsActive()) << tip->name();
    }

    // The sensei's request for the gear brings the inventory tip.
    OpenHub();
    // The sensei is taken through waiting in the hall to asking for the gear, with no frame
    // between. The loop above has closed the inventory tip, so finding it current again means the
    // state change brought it back.
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_IN_HALL));
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR));
    RunFrames(1);
    EXPECT_EQ(tips->GetCurrentTip(), tips->inventoryTip.get());
}

TEST_F(FilledScene, TheHallwayMastersChiFloatsWhileTheyWaitAtTheirSpots) {
    OpenHub();
    HallwayMaster::UpdateMasters();
    for (HallwayMaster* master : HallwayMaster::allMasters) master->UpdateState(StoryState::GENERAL_5);
    RunFrames(1);
    // Without this an empty list would skip the loop below and the test would pass having checked
    // nothing.
    ASSERT_FALSE(HallwayMaster::allMasters.empty());
    for (HallwayMaster* master : HallwayMaster::allMasters) {
        SCOPED_TRACE(master->object().name());
        ASSERT_TRUE(master->levitation);
        ASSERT_TRUE(master->object().activeInHierarchy());
        // The limits start the wrong way round, so the first frame's height replaces both.
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 120; ++i) {
            RunFrames(1);
            const float y = master->levitation->transform().position().y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
        EXPECT_GT(high - low, 1) << "it floats";
        // The chi may move maxDistance up and the same down, so the whole span is twice that, with
        // half a unit to spare. A maxDistance of 5 allows a span of up to 10.5.
        EXPECT_LE(high - low, 2 * master->levitation->maxDistance + 0.5f);
    }
}

TEST_F(FilledScene, TheBestiaryShowsAPictureOfTheEnemysBody) {
    engine::Object& picture = Found("Bestiary picture");
    auto* bestiary = picture.GetComponentInParent<BeastmasterScreen>();
    ASSERT_NE(bestiary, nullptr);
    bestiary->PopulateSelectionPanel(EnemyType::NASTY_MUGGER_1);
    RunFrames(1);
    int layers = 0;
    for (engine::Transform* child : picture.transform().children()) {
        const auto* image = child->object().GetComponent<engine::Image>();
        // Children on their way out may still be listed, and counting them would let layers of an
        // earlier picture pass for new ones. An image without a sprite draws no part of the body
        // and is not counted either.
        if (!child->object().IsBeingDestroyed() && image && image->sprite) ++layers;
    }
    EXPECT_GE(layers, 3) << "skin, outfit and hair";
    // Passing true includes inactive objects, so a fighter that was merely hidden after the
    // picture was made would be caught too.
    EXPECT_EQ(picture.GetComponentsInChildren<Enemy>(true).size(), 0u) << "no fighter is left behind";
}

TEST_F(FilledScene, TheGameOpensTheStoresTabItself) {
    auto* tabs = Found("Main menu").GetComponent<MenuTabs>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->emporiumTab);
    // Compares addresses, so the reference must lead to the very tab object of that name and not
    // to another tab like it.
    EXPECT_EQ(&tabs->emporiumTab->object(), &Found("Store tab"));
    Found("Main menu").GetComponent<Menu>()->Open();
    RunFrames(1);
    tabs->SwitchToEmporium();
    RunFrames(1);
    // Buttons and screens are matched by index: if the store's button is number 3, the active
    // screen must be tabScreens[3].
    EXPECT_EQ(tabs->activeScreen.get(), tabs->tabScreens[static_cast<std::size_t>(tabs->FindIndexForButton(
                                             tabs->emporiumTab.get()))].get());
}

// Every kind of enemy carries his health gauge and his name over his head, which go while he
// dies, and speaks with a voice.
TEST_F(FilledScene, AnEnemyShowsHisHealthAndNameAndHasAVoice) {
    for (Enemy::Type type : {Enemy::Type::NASTY_MUGGER_1, Enemy::Type::RICK, Enemy::Type::MASTER_WAVE}) {
        SCOPED_TRACE(Enemy::TypeName(type));
        engine::Object* o =
            engine::AssetCatalog::LoadTemplate(CombatTemplates::EnemyTemplatePath(type))(scene, nullptr);
        o->transform().SetPosition(Player::instance->transform().position() + engine::Vec3{300, 0, 0});
        auto* enemy = o->GetComponent<Enemy>();
        // Switched off before his first frame, so he does not act during the checks. The gauge
        // below must therefore follow his health without his own component running.
        enemy->SetEnabled(false);
        RunFrames(1);
        // The order in this list matters: the health bar comes first and the name second, and the
        // two lines below rely on it.
        ASSERT_EQ(enemy->turnTheseOffDuringDeathAnimation.size(), 2u);
        engine::Object* bar = enemy->turnTheseOffDuringDeathAnimation[0].get();
        engine::Object* name = enemy->turnTheseOffDuringDeathAnimation[1].get();
        ASSERT_TRUE(bar && name);
        EXPECT_GT(bar->transform().position().y, o->transform().position().y + 20) << "over his head";
        auto* gauge = bar->transform().Find("Health")->object().GetComponent<engine::SpriteRenderer>();
        // The full width is measured before the health is lowered. A quarter of the health must
        // leave a quarter of the width, so a gauge 80 wide shrinks to 20.
        const float full = gauge->DrawnSize().x;
        enemy->health = enemy->maxHealth / 4;
        RunFrames(1);
        EXPECT_NEAR(gauge->DrawnSize().x, full / 4, 0.01f);
        EXPECT_EQ(name->GetComponentInChildren<engine::Text>()->text, Enemy::DisplayName(type));
        // Both objects must switch at once, with no frame in between, and must come back the same
        // way.
        enemy->SetHealthBarsActive(false);
        EXPECT_FALSE(bar->activeSelf());
        EXPECT_FALSE(name->activeSelf());
        enemy->SetHealthBarsActive(true);
        EXPECT_TRUE(bar->activeSelf() && name->activeSelf());
        const Voice* voice = VoiceManager::GetVoice(enemy->voiceType);
        ASSERT_NE(voice, nullptr);
        EXPECT_FALSE(voice->talk.variants.empty());
        EXPECT_FALSE(voice->hurt.variants.empty());
        // Each kind is placed at the same spot, so the last one is destroyed and a frame is run
        // before the next is made.
        scene.Destroy(o);
        RunFrames(1);
    }
}

TEST_F(FilledScene, TheDreamsSenseiTalksInTheTallBubble) {
    SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    auto dreams = scene.FindComponents<SpaceDreamController>();
    // Exactly one controller must be found, so front() below is the running level and cannot be
    // some second copy.
    ASSERT_EQ(dreams.size(), 1u);
    SpaceDreamSensei* ghost = dreams.front()->lessons().pieces().senseiGhost.get();
    ASSERT_NE(ghost, nullptr);
    Speak* bubble = ghost->CreateSpeak(true);
    ASSERT_NE(bubble, nullptr);
    // The object's name tells which kind of bubble was made.
    EXPECT_EQ(bubble->object().name(), "Tall speech bubble");
}

}  // namespace
