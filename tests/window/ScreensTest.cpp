// What a player sees of the game as the scene builds it, drawn by the window host: the HUD keeps
// its pieces apart, every text stays inside its box, the stand-in figures say what they are, and
// the screens (the creator, the item screens, the dream's panel, the tips) show what they hold.
// Frames run on the headless host; the window draws the scene as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/UIRect.h"
#include "engine/WindowHost.h"
#include "combat/CharacterCreator.h"
#include "progression/AchievementPopup.h"
#include "scene/SceneBuilder.h"
#include "shell/Game.h"
#include "shell/Interactive.h"
#include "shell/TipCanvas.h"
#include "shell/WorldLayout.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/window/ScreenChecks.h"
#include "tests/window/Picture.h"
#include "world/DreamSphere.h"
#include "world/SpaceDreamController.h"

namespace {

using engine::Object;
using engine::Rect;
using testwindow::Describe;
using testwindow::Inside;
using testwindow::Overlap;
using testwindow::Under;

// One of the menu's tabs, by the name the menu gives it ("Settings tab", "Achievements tab").
bool IsMenuTab(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, " tab") == 0; }

class ScreensTest : public testsupport::BuiltSceneTest {
protected:
    explicit ScreensTest(int windowWidth = 0, int windowHeight = 0) : BuiltSceneTest(false) {
        engine::WindowHost::Options options;
        options.offscreen = true;
        options.audio = false;
        options.windowWidth = windowWidth;
        options.windowHeight = windowHeight;
        std::string error;
        window = engine::WindowHost::Open(scene, options, error);
        if (!window) ADD_FAILURE() << "the window host did not open: " << error;
        BuildScene(scene);
    }

    // The start-up screens stand over everything until they are passed.
    void HideStartScreens() {
        for (const char* name : {"Logo screen", "Policy screen", "Splash"}) {
            if (Object* o = scene.FindObject(name)) o->SetActive(false);
        }
    }

    Object& Find(const std::string& name) {
        Object* o = scene.FindObject(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    Rect RectOf(const std::string& name) { return Find(name).GetComponent<engine::UIRect>()->ScreenRect(); }

    // Draws the scene as it stands; with DOJO_SCREENS_DIR set, also writes it there as name.png to
    // be looked at.
    engine::WindowHost::FrameStats Draw(const std::string& name) {
        window->Draw();
        engine::WindowHost::FrameStats stats = window->lastFrameStats();
        if (const char* dir = std::getenv("DOJO_SCREENS_DIR")) {
            window->SaveScreenshot((std::filesystem::path(dir) / (name + ".png")).string());
        }
        return stats;
    }

    // Every text drawn under root stays inside its box, and no two of them share pixels.
    static void ExpectTextsInTheirBoxes(const engine::WindowHost::FrameStats& stats, const Object& root) {
        std::vector<const engine::WindowHost::DrawnText*> mine;
        for (const auto& t : stats.textsDrawn) {
            if (!Under(t.text->object(), root)) continue;
            mine.push_back(&t);
            EXPECT_TRUE(Inside(t.drawn, t.box)) << "\"" << t.text->text << "\" (" << t.text->object().name()
                                                << ") drawn at " << Describe(t.drawn) << " sticks out of its box "
                                                << Describe(t.box);
        }
        for (std::size_t i = 0; i < mine.size(); ++i) {
            for (std::size_t j = i + 1; j < mine.size(); ++j) {
                EXPECT_FALSE(Overlap(mine[i]->drawn, mine[j]->drawn))
                    << "\"" << mine[i]->text->text << "\" and \"" << mine[j]->text->text << "\" overlap at "
                    << Describe(mine[i]->drawn) << " and " << Describe(mine[j]->drawn);
            }
        }
    }

    // Puts the main camera over the object, keeping its distance, and draws; returns the labels drawn.
    std::vector<std::string> LabelsAround(Object& object, const std::string& shot) {
        object.SetActive(true);
        for (engine::Transform* t = object.transform().parent(); t; t = t->parent()) t->object().SetActive(true);
        engine::Camera* camera = Game::instance->GetMainCamera();
        const engine::Vec3 at = object.transform().position();
        camera->transform().SetPosition({at.x, at.y + 20, camera->transform().position().z});
        std::vector<std::string> labels;
        for (const auto& drawn : Draw(shot).labelsDrawn) {
            EXPECT_TRUE(Inside(drawn.drawn, window->gameArea(), 0)) << drawn.label << " " << Describe(drawn.drawn);
            labels.push_back(drawn.label);
        }
        return labels;
    }

    // The scene as it stands, drawn and read back.
    std::unique_ptr<testwindow::Picture> Picture() {
        const std::string path = (dataDir / "frame.png").string();
        EXPECT_TRUE(window->SaveScreenshot(path));
        return std::make_unique<testwindow::Picture>(path);
    }
    void Press(const std::string& button) { Find(button).GetComponent<engine::Button>()->onClick.Invoke(); }

    // The player's body as the main camera shows it (UI units, origin bottom-left).
    Rect FighterOnScreen() {
        const engine::Camera* camera = Game::instance->GetMainCamera();
        Rect box{1e9f, 1e9f, 0, 0};
        float right = -1e9f, top = -1e9f;
        for (const engine::SpriteRenderer* r : Find("Player").GetComponentsInChildren<engine::SpriteRenderer>(false)) {
            if (!r->sprite || !r->enabled()) continue;
            const engine::Vec3 centre = r->transform().position();
            const engine::Vec2 size = r->DrawnSize();
            const engine::Vec3 scale = r->transform().lossyScale();
            const engine::Vec3 low = camera->WorldToScreenPoint(
                {centre.x - size.x * scale.x / 2, centre.y - size.y * scale.y / 2, centre.z});
            const engine::Vec3 high = camera->WorldToScreenPoint(
                {centre.x + size.x * scale.x / 2, centre.y + size.y * scale.y / 2, centre.z});
            box.x = std::min(box.x, low.x);
            box.y = std::min(box.y, low.y);
            right = std::max(right, high.x);
            top = std::max(top, high.y);
        }
        box.width = right - box.x;
        box.height = top - box.y;
        return box;
    }

    std::unique_ptr<engine::WindowHost> window;
};

bool Holds(const std::vector<std::string>& labels, const std::string& label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// ----- The stand-in figures -------------------------------------------------------------------

// Every figure of the hall that has no art of its own is drawn with its name, and so are the
// dream's spheres and the coins an enemy drops.
TEST_F(ScreensTest, TheHallsFiguresTheDreamsSpheresAndTheCoinsSayWhatTheyAre) {
    ASSERT_TRUE(window);
    HideStartScreens();
    RunFrames(1);
    const struct {
        const char* object;
        const char* label;
    } figures[] = {{"Healing tank", "Healing tank"}, {"Hall sensei", "Hall sensei"},
                   {"Gym door", "Gym door"},         {"Meditation rug", "Meditation rug"},
                   {"Trash can", "Trash can"},       {"Rira", "Rira"},
                   {"Talking head", "Talking head"}, {"Achievement machine", "Achievement machine"}};
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.object);
        EXPECT_TRUE(Holds(LabelsAround(Find(figure.object), "hall"), figure.label));
    }

    Object* level = SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(SpaceDreamController::instance, nullptr);
    std::vector<engine::Ref<DreamSphere>> spheres;
    DreamSphere* sphere = SpaceDreamController::instance->CreateDreamSphereAt(spheres, {0, world_layout::dream::ROAD_Y, 0});
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(Holds(LabelsAround(sphere->object(), "dream sphere"), "Dream sphere"));

    const engine::Template coin = engine::AssetCatalog::LoadTemplate("prefabs/money/Coin_0");
    ASSERT_TRUE(static_cast<bool>(coin));
    Object* dropped = coin(scene, nullptr);
    dropped->transform().SetPosition({0, 118, 0});
    EXPECT_TRUE(Holds(LabelsAround(*dropped, "coin"), "Coin"));
}

// ----- The character creator ------------------------------------------------------------------

// The preview is the drawn body wearing the choices, every arrow shows at once, a row says what is
// chosen, and the typed name reads as large as its placeholder.
TEST_F(ScreensTest, TheCreatorsPreviewWearsTheChoicesAndARowNamesThem) {
    ASSERT_TRUE(window);
    HideStartScreens();
    Object& screen = Find("Character creator");
    screen.SetActive(true);
    RunFrames(2);
    auto* creator = screen.GetComponent<CharacterCreator>();
    ASSERT_NE(creator, nullptr);
    ASSERT_EQ(creator->hairStyles.size(), 9u);
    ASSERT_EQ(creator->underwearStyles.size(), 3u);

    // The preview's box, in window pixels (the window is the game's own size).
    const Rect preview = RectOf("Creator preview");
    const int left = static_cast<int>(preview.x), right = static_cast<int>(preview.x + preview.width);
    const int top = static_cast<int>(720 - preview.y - preview.height), bottom = static_cast<int>(720 - preview.y);
    const auto colourCount = [&](const testwindow::Picture& picture, engine::Color32 colour, float share) {
        const testwindow::Pixel want{static_cast<int>(colour.r * share), static_cast<int>(colour.g * share),
                                     static_cast<int>(colour.b * share)};
        return picture.Count(left, top, right, bottom, [want](testwindow::Pixel p) { return Near(p, want, 4); });
    };
    // The skin's white is drawn in the chosen skin colour, the hair's light grey in the chosen hair
    // colour (235 of 255).
    constexpr float HAIR_SHARE = 235.0f / 255.0f;
    const engine::Color32 skin = creator->skinColours[static_cast<std::size_t>(creator->skinIndex)];
    const engine::Color32 hair = creator->hairColours[static_cast<std::size_t>(creator->hairColourIndex)];
    const engine::WindowHost::FrameStats stats = Draw("creator");
    for (const auto& placeholder : stats.placeholdersDrawn) {
        EXPECT_FALSE(Overlap(placeholder.sprite, {static_cast<float>(left), static_cast<float>(top), preview.width,
                                                  preview.height}))
            << placeholder.label << " has no picture";
    }
    auto picture = Picture();
    EXPECT_GT(colourCount(*picture, skin, 1), 1500) << "the body in its skin";
    EXPECT_GT(colourCount(*picture, hair, HAIR_SHARE), 80) << "the hair in its colour";
    const std::string chosen = creator->choiceText->text;
    EXPECT_EQ(chosen, creator->DescribeChoice());
    EXPECT_NE(chosen.find(" hair in " + creator->hairColourNames[static_cast<std::size_t>(creator->hairColourIndex)]),
              std::string::npos)
        << chosen;
    ExpectTextsInTheirBoxes(stats, screen);

    // Each arrow shows its step at once.
    Press("Skin right");
    const engine::Color32 nextSkin = creator->skinColours[static_cast<std::size_t>(creator->skinIndex)];
    ASSERT_FALSE(nextSkin == skin);
    picture = Picture();
    EXPECT_GT(colourCount(*picture, nextSkin, 1), 1500);
    EXPECT_EQ(colourCount(*picture, skin, 1), 0);
    const int hairBefore = colourCount(*picture, hair, HAIR_SHARE);
    Press("Hair right");
    Press("Hair right");
    picture = Picture();
    EXPECT_NE(colourCount(*picture, hair, HAIR_SHARE), hairBefore) << "another style, another shape";
    Press("Hair colour right");
    picture = Picture();
    EXPECT_EQ(colourCount(*picture, hair, HAIR_SHARE), 0);
    EXPECT_NE(creator->choiceText->text, chosen);
    EXPECT_EQ(creator->choiceText->text, creator->DescribeChoice());

    // The typed name and its placeholder are drawn the same height.
    const auto drawnHeight = [&](const std::string& words) {
        for (const auto& t : Draw("creator named").textsDrawn) {
            if (t.text->text == words) return t.drawn.height;
        }
        ADD_FAILURE() << "\"" << words << "\" was not drawn";
        return 0.0f;
    };
    const float placeholder = drawnHeight("Enter a name...");
    creator->playerName->SetText("Ryu");
    RunFrames(1);
    EXPECT_NEAR(drawnHeight("Ryu"), placeholder, 1);
    ExpectTextsInTheirBoxes(Draw("creator named"), screen);
}

// ----- The tips -------------------------------------------------------------------------------

// A tip shows on its own panel over a backdrop, clear of the fighter, its words inside the panel;
// every tip that names a control names its key too.
TEST_F(ScreensTest, TheDreamsTipsStandOnTheirPanelsClearOfTheFighterAndNameTheirKeys) {
    ASSERT_TRUE(window);
    HideStartScreens();
    RunFrames(1);
    ASSERT_NE(SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0), nullptr);
    TipCanvas* tips = TipCanvas::instance;
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tips->canvas->GetComponent<engine::Image>(), nullptr) << "the backdrop";
    const Rect fighter = FighterOnScreen();
    ASSERT_GT(fighter.height, 100);
    const std::regex control("\\b(LEFT|RIGHT|A|B|X)\\b( \\([A-Z] key\\))?");
    int tipsWithControls = 0;
    for (Object* tip : {tips->strategyTip.get(), tips->staminaTip.get(), tips->movesTip.get(), tips->dodgeTip.get(),
                        tips->gutBlenderTip.get(), tips->powerUpTip.get(), tips->dashTip.get()}) {
        ASSERT_NE(tip, nullptr);
        SCOPED_TRACE(tip->name());
        tips->ShowTip(tip, {});
        const Rect panel = tip->GetComponent<engine::UIRect>()->ScreenRect();
        ASSERT_NE(tip->GetComponent<engine::Image>(), nullptr) << "the panel";
        EXPECT_FALSE(Overlap(panel, fighter)) << Describe(panel) << " over the fighter " << Describe(fighter);
        const engine::WindowHost::FrameStats stats = Draw(tip->name());
        ExpectTextsInTheirBoxes(stats, *tip);
        const std::string& words = tip->transform().Find("Words")->object().GetComponent<engine::Text>()->text;
        bool named = false;
        for (auto it = std::sregex_iterator(words.begin(), words.end(), control); it != std::sregex_iterator(); ++it) {
            named = true;
            EXPECT_TRUE((*it)[2].matched) << "\"" << (*it)[0] << "\" names no key in: " << words;
        }
        tipsWithControls += named ? 1 : 0;
        tips->CloseTip();
    }
    EXPECT_GE(tipsWithControls, 5);
}

// ----- The HUD --------------------------------------------------------------------------------

// A piece of the HUD and the screen rectangle it takes (UI units, origin bottom-left).
struct Piece {
    std::string name;
    Rect rect;
    // Gauges and buttons may be covered by nothing.
    bool keepsClear;
};

class HudLayout : public ScreensTest {
protected:
    // The four gauges as the camera shows them.
    std::vector<Piece> Gauges() {
        std::vector<Piece> out;
        const engine::Camera* camera = Game::instance ? Game::instance->GetMainCamera() : nullptr;
        if (!camera) {
            ADD_FAILURE() << "no main camera";
            return out;
        }
        for (engine::SpriteRenderer* r : Find("Fighter gauges").GetComponentsInChildren<engine::SpriteRenderer>(true)) {
            const engine::Vec3 centre = r->transform().position();
            const engine::Vec2 half{r->size.x / 2, r->size.y / 2};
            const engine::Vec3 low = camera->WorldToScreenPoint({centre.x - half.x, centre.y - half.y, centre.z});
            const engine::Vec3 high = camera->WorldToScreenPoint({centre.x + half.x, centre.y + half.y, centre.z});
            out.push_back({r->object().name(), {low.x, low.y, high.x - low.x, high.y - low.y}, true});
        }
        return out;
    }
    Piece At(const std::string& name, bool keepsClear) { return {name, RectOf(name), keepsClear}; }

    // What stands on the game screen everywhere, and what one kind of place adds.
    std::vector<Piece> Everywhere() {
        std::vector<Piece> pieces = Gauges();
        for (const char* button : {"World chat button", "Rank button", "Menu button", "D-pad", "A B X buttons",
                                   "Btn_RewardOffer"}) {
            pieces.push_back(At(button, true));
        }
        pieces.push_back(At("Chat previews", false));
        // The achievement banner where it stops when fully shown.
        Object& banner = Find("Achievement banner");
        auto* rect = banner.GetComponent<engine::UIRect>();
        const float hidden = rect->anchoredPosition.y;
        rect->anchoredPosition.y = AchievementPopup::SHOWING_Y;
        pieces.push_back({"Achievement banner (shown)", rect->ScreenRect(), false});
        rect->anchoredPosition.y = hidden;
        return pieces;
    }

    static void ExpectApart(const std::vector<Piece>& pieces) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                const Piece& a = pieces[i];
                const Piece& b = pieces[j];
                if (!a.keepsClear && !b.keepsClear) continue;
                EXPECT_FALSE(Overlap(a.rect, b.rect))
                    << a.name << " " << Describe(a.rect) << " and " << b.name << " " << Describe(b.rect) << " overlap";
            }
        }
    }
};

TEST_F(HudLayout, NothingCoversAGaugeOrAButtonInAnyPlace) {
    ASSERT_TRUE(window);
    RunFrames(1);
    ASSERT_EQ(Gauges().size(), 4u);
    for (const Piece& gauge : Gauges()) {
        EXPECT_GT(gauge.rect.width, 200) << gauge.name;
        EXPECT_GT(gauge.rect.y, 180) << gauge.name << " hangs in the top left corner";
    }
    // The screen's own pieces, then each place's with them.
    ExpectApart(Everywhere());
    std::vector<Piece> gym = Everywhere();
    gym.push_back(At("Gym progress", false));
    gym.push_back(At("Lesson cost", false));
    gym.push_back(At("Balance panel", false));
    gym.push_back(At("Stop shadow training", true));
    gym.push_back(At("Leave tomato field", true));
    ExpectApart(gym);
    std::vector<Piece> stage = Everywhere();
    for (const char* text : {"Enemies remaining label", "Enemies remaining", "Stage title corner"}) {
        stage.push_back(At(text, true));  // texts of the stage that must not share a spot either
    }
    stage.push_back(At("Collectible banner", false));
    stage.push_back(At("Exit arrow left", true));
    stage.push_back(At("Exit arrow right", true));
    ExpectApart(stage);

    SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    std::vector<Piece> dream = Everywhere();
    Object& panel = Find("Dream UI");
    for (engine::UIRect* rect : panel.GetComponentsInChildren<engine::UIRect>(true)) {
        if (&rect->object() == &panel || rect->object().transform().parent() != &panel.transform()) continue;
        dream.push_back({rect->object().name(), rect->ScreenRect(), true});
    }
    dream.push_back(At("Go right", true));
    ExpectApart(dream);
}

// The HUD as a window of another size shows it: the picture is scaled to fit, and every text of
// the HUD (CHAT, the rank, MENU, the gym's level goal, the dream's panel) stays inside its box,
// clear of the others and of the gauges.
class HudInAWindow : public ScreensTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    HudInAWindow() : ScreensTest(GetParam().first, GetParam().second) {}
};

TEST_P(HudInAWindow, KeepsItsTextsInTheirBoxesAndOffTheGauges) {
    ASSERT_TRUE(window);
    HideStartScreens();
    RunFrames(1);
    SetUpStage(CombatScreen::LevelType::SPACE_DREAM, 0, 0, 0);
    for (const char* shown : {"World chat button", "Gym progress", "Dream UI", "Level up", "Wake up"}) {
        Find(shown).SetActive(true);
    }
    const engine::Rect area = window->gameArea();
    const float scale = area.width / 1280;
    EXPECT_NEAR(area.height / area.width, 720.0f / 1280.0f, 0.01f) << "the picture keeps its shape";
    // The gauges in window pixels.
    std::vector<Rect> gauges;
    const engine::Camera* camera = Game::instance->GetMainCamera();
    for (engine::SpriteRenderer* r : Find("Fighter gauges").GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        const engine::Vec3 c = r->transform().position();
        const engine::Vec3 low = camera->WorldToScreenPoint({c.x - r->size.x / 2, c.y - r->size.y / 2, c.z});
        const engine::Vec3 high = camera->WorldToScreenPoint({c.x + r->size.x / 2, c.y + r->size.y / 2, c.z});
        gauges.push_back({area.x + low.x * scale, area.y + (720 - high.y) * scale, (high.x - low.x) * scale,
                          (high.y - low.y) * scale});
    }
    ASSERT_EQ(gauges.size(), 4u);
    const engine::WindowHost::FrameStats stats = Draw("hud " + std::to_string(GetParam().first));
    for (const char* root : {"Main UI", "Gym progress", "Dream UI"}) {
        SCOPED_TRACE(root);
        ExpectTextsInTheirBoxes(stats, Find(root));
    }
    int texts = 0;
    for (const auto& t : stats.textsDrawn) {
        if (!Under(t.text->object(), Find("Main UI")) && !Under(t.text->object(), Find("Gym progress")) &&
            !Under(t.text->object(), Find("Dream UI"))) {
            continue;
        }
        ++texts;
        for (const Rect& gauge : gauges) {
            EXPECT_FALSE(Overlap(t.drawn, gauge)) << "\"" << t.text->text << "\" over a gauge " << Describe(gauge);
        }
    }
    EXPECT_GE(texts, 12);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudInAWindow,
                         ::testing::Values(std::pair{1280, 720}, std::pair{900, 700}, std::pair{1920, 1080},
                                           std::pair{1024, 768}));

// A fighter standing at any of the hall's objects sees its A, B and X row below the HUD's top
// row (CHAT, the rank, MENU), not over it.
TEST_F(HudLayout, AnObjectsOptionsInTheHallStandClearOfTheTopRow) {
    ASSERT_TRUE(window);
    HideStartScreens();
    HandToTheWorld();
    RunFrames(1);
    // The top row's buttons in window pixels (the window's origin is its top left corner).
    const engine::Rect area = window->gameArea();
    const float scale = area.width / 1280;
    std::vector<Rect> top;
    for (const char* button : {"World chat button", "Rank button", "Menu button"}) {
        const Rect r = RectOf(button);
        top.push_back({area.x + r.x * scale, area.y + (720 - r.y - r.height) * scale, r.width * scale,
                       r.height * scale});
    }
    Object& player = Find("Player");
    const engine::Vec3 home = player.transform().position();
    int rows = 0;
    Object& hub = Find("Hub");
    for (engine::Transform* t = &hub.transform(); t; t = t->parent()) t->object().SetActive(true);
    for (Interactive* object : hub.GetComponentsInChildren<Interactive>(false)) {
        if (!object->optionsAnchor) continue;
        SCOPED_TRACE(object->object().name());
        const engine::Vec3 at = object->transform().position();
        player.transform().SetPosition({at.x, at.y, home.z});
        RunSeconds(2);
        if (!object->optionsAnchor->activeInHierarchy()) continue;  // not offered to this fighter yet
        const engine::WindowHost::FrameStats stats = Draw("options " + object->object().name());
        std::vector<Rect> options;
        for (const auto& t : stats.textsDrawn) {
            if (Under(t.text->object(), *object->optionsAnchor)) options.push_back(t.box);
        }
        if (options.empty()) continue;
        ++rows;
        for (const Rect& option : options) {
            for (const Rect& button : top) {
                EXPECT_FALSE(Overlap(option, button)) << Describe(option) << " over " << Describe(button);
            }
        }
    }
    EXPECT_GE(rows, 3) << "the tank, the gym door and the sensei at least";
}

// The menu opened from the HUD: every tab's caption stands inside its tab, however many tabs the
// row holds and however long the caption.
TEST_F(HudLayout, TheMenusTabsKeepTheirCaptionsInside) {
    ASSERT_TRUE(window);
    HideStartScreens();
    RunFrames(1);
    ASSERT_TRUE(Find("Menu button").GetComponent<engine::Button>()->Click());
    RunFrames(1);
    const engine::WindowHost::FrameStats stats = Draw("menu tabs");
    int tabs = 0;
    for (const auto& t : stats.textsDrawn) {
        if (!IsMenuTab(t.text->object().name())) continue;
        ++tabs;
        EXPECT_TRUE(Inside(t.drawn, t.box, 0)) << "\"" << t.text->text << "\" drawn at " << Describe(t.drawn)
                                               << " sticks out of its tab " << Describe(t.box);
    }
    EXPECT_GE(tabs, 9);
}

// The banner, fully shown, leaves the menu's row of tabs and its CLOSE button free.
TEST_F(HudLayout, TheAchievementBannerLeavesTheMenusTabsFree) {
    ASSERT_TRUE(window);
    RunFrames(1);
    const Piece banner = Everywhere().back();
    ASSERT_EQ(banner.name, "Achievement banner (shown)");
    Object& menu = Find("Main menu");
    int tabs = 0;
    for (engine::UIRect* rect : menu.GetComponentsInChildren<engine::UIRect>(true)) {
        const std::string& name = rect->object().name();
        if (!IsMenuTab(name) && name != "Close menu button") continue;
        ++tabs;
        EXPECT_FALSE(Overlap(banner.rect, rect->ScreenRect())) << name << " " << Describe(rect->ScreenRect());
    }
    EXPECT_GE(tabs, 9);
}

}  // namespace
