// The world-map zone menu: which stage each button leads to, where the area lines sit, the cache,
// replies that come late or for another zone, and the travel that waits for both the fade and
// the server before it sets the stage up.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fighters/Player.h"
#include "combat/CombatScreen.h"
#include "combat/StageCalls.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/RichText.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "platform/LocalBackend.h"
#include "shell/Game.h"
#include "startup/CheckInCalls.h"
#include "shell/MapZoneButton.h"
#include "shell/MapZoneMenu.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/support/TestServerClock.h"
#include "world/QZBR.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Each template line carries eight buttons as its children 0 to 7, so a child's index on the line
// is also its button number. A test area may have at most eight stages, and the buttons from its
// stage count up to 7 are expected to stay hidden.
constexpr int BUTTONS_PER_LINE = 8;

// The menu with its panel, lines, template and dot looks. It wakes once wired, when its object
// becomes active (the fixtures may have closed the build scope already).
MapZoneMenu* MakeMenu(engine::Scene& scene) {
    const auto Make = [&scene](std::string name, engine::Transform* parent = nullptr) {
        return scene.CreateObject(std::move(name), parent);
    };
    engine::Object* menuObject = Make("Zone menu");
    menuObject->SetActive(false);
    auto* menu = menuObject->AddComponent<MapZoneMenu>();
    menu->panel = Make("Panel", &menuObject->transform());
    menu->loadingPanel = Make("Loading", &menu->panel->transform());
    menu->zoneName = Make("Zone name", &menu->panel->transform())->AddComponent<engine::Text>();
    menu->dataHolder = Make("Lines", &menu->panel->transform());
    menu->planetPatrolDescription = Make("Patrol", &menu->panel->transform());
    menu->mapDotActiveImage = engine::MakeSprite("dot on");
    menu->mapDotInactiveImage = engine::MakeSprite("dot off");
    menu->stageTextColorActive = {255, 255, 0, 255};
    menu->stageTextColorInactive = {90, 90, 90, 255};
    // The positions and scale set here are the base for the numbers the tests expect. A line
    // starts at y 200 and its buttons at y -20. Area lines are therefore looked for at 200, 160
    // and 120, and the planet patrol's at 205 with its button at -32. Changing a number here means
    // changing those expectations too.
    menu->areaPrefab = engine::TemplateOf<engine::Text>(
        [](engine::Scene& scene, engine::Transform* parent) {
            engine::Object* line = scene.CreateObject("Area line", parent);
            line->transform().SetLocalPosition({10, 200, 0});
            line->transform().SetLocalScale({2, 2, 1});
            line->AddComponent<engine::Text>();
            for (int i = 0; i < BUTTONS_PER_LINE; ++i) {
                engine::Object* button = scene.CreateObject("Stage " + std::to_string(i), &line->transform());
                button->transform().SetLocalPosition({30.0f * i, -20, 0});
                button->AddComponent<engine::UIRect>()->size = {24, 24};
                button->AddComponent<engine::Button>();
                // Captions count from 1 while buttons count from 0, so button 0 reads "1" until
                // the planet patrol replaces its text with "GO".
                scene.CreateObject("Caption", &button->transform())->AddComponent<engine::Text>()->text =
                    std::to_string(i + 1);
                // Buttons start out hidden, so one that is found active on a built line was
                // switched on by the menu and not left that way by the template.
                button->SetActive(false);
            }
            return line;
        },
        "area line");
    menuObject->SetActive(true);
    return menu;
}

class MapZoneMenuTest : public testsupport::ServerCallsTest {
protected:
    // Two dots are made so that a test can move the selection from one to the other and see the
    // first go dark. The combat screen is where a finished travel shows, through its stage numbers
    // and its count of set-ups.
    MapZoneMenuTest() {
        combat = Make("Combat")->AddComponent<CombatScreen>();
        talkingHead = Make("QZBR")->AddComponent<QZBR>();
        menu = MakeMenu(scene);
        dot = Make("Dot")->AddComponent<engine::Image>();
        otherDot = Make("Other dot")->AddComponent<engine::Image>();
        CloseBuild();
    }

    // In an ordinary area allowUpTo is the index of the last open button, counted from 0: with 2,
    // buttons 0, 1 and 2 are open, and -1 opens none. For the planet patrol it is the stage itself
    // that the single button leads to.
    static Json AreaJson(int id, const std::string& name, int stageCount, int allowUpTo) {
        return {{"id", id}, {"name", name}, {"stageCount", stageCount}, {"allowUpTo", allowUpTo}};
    }
    static Json ZoneJson(int id, Json areas) { return {{"id", id}, {"name", "Zone " + std::to_string(id)}, {"areas", areas}}; }
    void AnswerZone(const Json& zone) { backend->Answer("GetZoneDetails", ScriptedBackend::Reply(zone)); }
    // One scripted answer serves all the travels that follow, so a test calls this once even when
    // Targets travels several times. The reply names no zone or stage numbers of its own choosing
    // for the test to check: those are compared with what the request asked for.
    void AnswerStage() {
        backend->Answer("GoToStage", ScriptedBackend::Reply({{"playerData", testsupport::PlayerJson()},
                                                             {"goldAdRewardAmount", 80.0},
                                                             {"adjustedGearGoldBonusForStage", 6.0},
                                                             {"stage", testsupport::StageJson()}}));
    }

    // Lines that are marked for destruction can still hang under the holder until the engine
    // removes them. They are skipped, so that a count taken straight after a rebuild, with no
    // frame run in between, sees only the new lines.
    std::vector<engine::Text*> Lines() const {
        std::vector<engine::Text*> lines;
        for (engine::Transform* child : menu->dataHolder->transform().children()) {
            if (!child->object().IsBeingDestroyed()) lines.push_back(child->object().GetComponent<engine::Text>());
        }
        return lines;
    }
    static engine::Object& ButtonOf(engine::Text* line, int i) { return line->transform().GetChild(i)->object(); }
    static engine::Text* CaptionOf(engine::Text* line, int i) {
        return ButtonOf(line, i).GetComponentInChildren<engine::Text>(true);
    }

    // What each button of the zone's only line does: -2 hidden, -1 locked, else the stage it
    // travels to (each one a whole travel, after which the menu is opened again from the cache).
    std::vector<int> Targets(int zoneId, int stageCount) {
        // The zone must be in the menu's cache before this is called, because the lines are read
        // right after Open without running a frame.
        std::vector<int> targets;
        for (int i = 0; i < stageCount; ++i) {
            // A completed travel closes the menu and a rebuild replaces the lines, so each round
            // opens the zone again and fetches the button afresh instead of keeping a pointer from
            // the round before.
            menu->Open(dot, zoneId);
            const auto lines = Lines();
            if (lines.size() != 1u) {
                // The ASSERT macros return without a value and can't be used in a function that
                // returns a vector, so the failure is recorded by hand and the targets found so
                // far go back to the caller.
                ADD_FAILURE() << "the zone shows " << lines.size() << " lines";
                return targets;
            }
            engine::Object& button = ButtonOf(lines[0], i);
            if (!button.activeSelf()) {
                targets.push_back(-2);
                continue;
            }
            button.GetComponent<engine::Button>()->Click();
            // The flag goes up within the click itself, so if it is still down here the button
            // refused to travel and there is nothing to wait for.
            if (!menu->currentlyGoingToStage) {
                targets.push_back(-1);
                continue;
            }
            // Set-ups are counted over the whole test, so arrival is seen as a rise above the
            // count before this wait, not as a count above zero.
            const int setUps = combat->stageSetUps;
            host.RunUntil([&] { return combat->stageSetUps > setUps; }, 300);
            const auto& call = backend->functionCalls().back();
            EXPECT_EQ(call.request.functionName, "GoToStage");
            // The stage asked of the server and the stage the combat screen ends up on must be the
            // same number, so a button that shifts only one of the two is caught.
            EXPECT_EQ((*call.request.functionParameter)["stageId"].get<int>(), combat->stageNumber);
            // -3 stands for a travel that began but never set a stage up within the wait. No case
            // expects it, so it shows up as a mismatch in the list.
            targets.push_back(combat->stageSetUps > setUps ? combat->stageNumber : -3);
        }
        return targets;
    }

    CombatScreen* combat = nullptr;
    QZBR* talkingHead = nullptr;
    MapZoneMenu* menu = nullptr;
    engine::Image* dot = nullptr;
    engine::Image* otherDot = nullptr;
};

TEST_F(MapZoneMenuTest, EachButtonLeadsToItsStageByTheZonesRules) {
    struct Case {
        const char* what;
        int zone, areaId, stageCount, allowUpTo;
        std::vector<int> targets;
    };
    // In zone 1's area 0, button i leads to stage i + 1. With five stages and allowUpTo 2, buttons
    // 0 to 2 lead to 1, 2 and 3, and the other two are locked. With allowUpTo 4 the last button is
    // within the limit but would lead to stage 5, past the last stage 4, so it is hidden instead
    // of locked.
    const Case cases[] = {
        {"an ordinary area", 2, 1, 5, 2, {0, 1, 2, -1, -1}},
        {"zone 1 area 0 starts at stage 1", 1, 0, 5, 2, {1, 2, 3, -1, -1}},
        {"zone 1 area 0 hides the button past the end", 1, 0, 5, 4, {1, 2, 3, 4, -2}},
        {"zone 1's other areas are ordinary", 1, 1, 3, 2, {0, 1, 2}},
        {"the planet patrol leads to the furthest stage", 6, 0, 1, 7, {7}},
        {"nothing allowed", 3, 0, 3, -1, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zone 1 appears in several cases with different areas. Without emptying the cache, the
        // later ones would be shown the first one's answer.
        menu->ClearAllZoneCache();
        // When a case ends on a locked or hidden button, Targets leaves the menu open, so it is
        // closed here before the next zone is asked for.
        menu->Close();
        AnswerZone(ZoneJson(c.zone, Json::array({AreaJson(c.areaId, "Area", c.stageCount, c.allowUpTo)})));
        menu->Open(dot, c.zone);
        RunFrames(3);
        AnswerStage();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 1u);
        for (int i = c.stageCount; i < BUTTONS_PER_LINE; ++i) EXPECT_FALSE(ButtonOf(lines[0], i).activeSelf());
        for (int i = 0; i < c.stageCount; ++i) {
            // Only -1, a locked button, takes the inactive colour. A hidden button, -2, has no
            // colour worth checking and is passed over below, as with button 4 of the third case.
            const auto colour = c.targets[static_cast<std::size_t>(i)] == -1 ? menu->stageTextColorInactive
                                                                             : menu->stageTextColorActive;
            if (c.targets[static_cast<std::size_t>(i)] != -2) {
                EXPECT_EQ(engine::Color32::FromColor(CaptionOf(lines[0], i)->color), colour);
            }
        }
        // This comes last because it travels and rebuilds the lines, after which the line pointers
        // checked above are no longer the ones on screen.
        EXPECT_EQ(Targets(c.zone, c.stageCount), c.targets);
    }
}

TEST_F(MapZoneMenuTest, ThePlanetPatrolButtonSaysGoAndIsWide) {
    AnswerZone(ZoneJson(6, Json::array({AreaJson(0, "Patrol", 1, 7)})));
    menu->Open(dot, 6);
    RunFrames(3);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(CaptionOf(lines[0], 0)->text, "GO");
    // The width goes from the template's 24 to 100 while the height stays. The line moves up by 5,
    // from 200 to 205, and the button down by 12, from -20 to -32.
    EXPECT_FLOAT_EQ(ButtonOf(lines[0], 0).GetComponent<engine::UIRect>()->size.x, 100);
    EXPECT_FLOAT_EQ(ButtonOf(lines[0], 0).GetComponent<engine::UIRect>()->size.y, 24) << "height kept";
    EXPECT_FLOAT_EQ(lines[0]->transform().localPosition().y, 205);
    EXPECT_FLOAT_EQ(ButtonOf(lines[0], 0).transform().localPosition().y, -32);
    EXPECT_TRUE(menu->planetPatrolDescription->activeSelf());
}

TEST_F(MapZoneMenuTest, AreaLinesSitFortyUnitsApartAtTheTemplatesScale) {
    AnswerZone(ZoneJson(3, Json::array({AreaJson(0, "First", 2, 1), AreaJson(1, "Empty", 0, -1),
                                        AreaJson(2, "Third", 2, -1)})));
    menu->Open(dot, 3);
    // No frame has run since Open, so these two checks see the state before the reply: the loading
    // panel is up and the name is blank.
    EXPECT_TRUE(menu->loadingPanel->activeSelf());
    EXPECT_EQ(menu->zoneName->text, "");
    RunFrames(3);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Line i sits at 200 - 40 * i. The second area has no stages but still takes its place at 160,
    // which keeps the third at 120.
    const float expectedY[] = {200, 160, 120};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i]->transform().localPosition().y, expectedY[i]);
        EXPECT_FLOAT_EQ(lines[i]->transform().localPosition().x, 10);
        EXPECT_FLOAT_EQ(lines[i]->transform().localScale().x, 2);
        EXPECT_TRUE(lines[i]->object().activeSelf());
    }
    EXPECT_EQ(lines[1]->text, "Empty");
    EXPECT_EQ(menu->zoneName->text, "Zone 3");
    EXPECT_FALSE(menu->loadingPanel->activeSelf());
    EXPECT_FALSE(menu->planetPatrolDescription->activeSelf());
    EXPECT_FALSE(menu->areaTemplate->object().activeSelf()) << "the template stays hidden under the panel";
    EXPECT_EQ(menu->areaTemplate->transform().parent(), &menu->panel->transform());
}

TEST_F(MapZoneMenuTest, OpeningPausesSelectsTheDotAndAsksOncePerZone) {
    AnswerZone(ZoneJson(2, Json::array({AreaJson(0, "A", 2, 1)})));
    RunFrames(1);
    // The count is compared as a difference, so that whatever it stood at before the menu opened
    // doesn't matter.
    const int shutUpsBefore = talkingHead->shutUps;
    menu->Open(dot, 2);
    RunFrames(3);
    EXPECT_TRUE(player->isPaused);
    EXPECT_EQ(talkingHead->shutUps, shutUpsBefore + 1);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(dot->sprite, menu->mapDotActiveImage);

    // The same zone is opened through another dot while the menu is already open: the highlight
    // has to move over, and the call count further down shows that no second request was sent.
    menu->Open(otherDot, 2);
    EXPECT_EQ(dot->sprite, menu->mapDotInactiveImage);
    EXPECT_EQ(otherDot->sprite, menu->mapDotActiveImage);

    menu->Close();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->currentZoneId, -1);
    EXPECT_EQ(otherDot->sprite, menu->mapDotInactiveImage);
    EXPECT_TRUE(player->isPaused) << "the map's own way back unpauses";

    menu->Open(dot, 2);
    RunFrames(3);
    EXPECT_EQ(backend->functionCalls().size(), 1u) << "a cached zone is not asked again";
    EXPECT_EQ(Lines().size(), 1u) << "but its lines are built again";

    // Forgetting zone 5, which was never cached, must leave the others alone. Zone 2 is forgotten
    // while it is on show, and it is the next opening that has to ask the server again.
    menu->ClearCacheForZone(5);
    menu->ClearCacheForZone(2);
    menu->Close();
    menu->Open(dot, 2);
    RunFrames(3);
    EXPECT_EQ(backend->functionCalls().size(), 2u) << "a forgotten zone is asked again";
}

// Zone and area names come from the server and are shown as written, never read as markup.
TEST_F(MapZoneMenuTest, ZoneAndAreaNamesAreShownAsWrittenNotReadAsMarkup) {
    // The JSON is written out here because ZoneJson makes the zone's name from its id and could
    // not carry markup.
    AnswerZone({{"id", 2}, {"name", "<b>Tropics</b>"}, {"areas", Json::array({AreaJson(0, "<color=red>Beach</color>", 2, 1)})}});
    menu->Open(dot, 2);
    RunFrames(3);
    // The visible text has to equal the escaped name, and the first run must not be bold. Had the
    // tags been read as markup, they would have vanished from the text and turned the run bold.
    EXPECT_EQ(menu->zoneName->VisibleText(), engine::RichText::Escape("<b>Tropics</b>"));
    EXPECT_FALSE(menu->zoneName->Runs().front().bold);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0]->VisibleText(), engine::RichText::Escape("<color=red>Beach</color>"));
    EXPECT_EQ(Lines()[0]->Runs().size(), 1u) << "one run in the line's own style";
}

TEST_F(MapZoneMenuTest, AReplyForAnotherZoneIsCachedButNotShown) {
    // The reply is held back for half a second, which leaves time to switch zones while the
    // request is still under way.
    backend->Answer("GetZoneDetails",
                    ScriptedBackend::Reply(ZoneJson(2, Json::array({AreaJson(0, "Slow", 2, 1)}))).After(0.5));
    menu->Open(dot, 2);
    RunFrames(2);
    // Zone 3 is already cached: switching to it shows it at once.
    menu->cachedZones[3] = CloudHelper::JsonToZone(testsupport::Wire(ZoneJson(3, Json::array({AreaJson(0, "Fast", 2, 1)}))));
    menu->Open(otherDot, 3);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0]->text, "Fast");
    // A full second takes the test past the half-second delay, so the reply for zone 2 has arrived
    // when the checks below are made.
    RunSeconds(1);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0]->text, "Fast") << "the late reply for zone 2 changed nothing on screen";
    EXPECT_EQ(menu->zoneName->text, "Zone 3");
    ASSERT_TRUE(menu->cachedZones.count(2));
    EXPECT_EQ(menu->cachedZones[2].areas[0].name, "Slow");
}

TEST_F(MapZoneMenuTest, AReplyAfterTheMenuClosedChangesNothingVisible) {
    backend->Answer("GetZoneDetails",
                    ScriptedBackend::Reply(ZoneJson(2, Json::array({AreaJson(0, "Late", 2, 1)}))).After(0.5));
    menu->Open(dot, 2);
    RunFrames(2);
    // The menu closes while the request is still open. The reply may fill the cache, but it must
    // not build lines, set the name or light the dot again.
    menu->Close();
    RunSeconds(1);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(menu->zoneName->text, "");
    EXPECT_EQ(dot->sprite, menu->mapDotInactiveImage);
    EXPECT_TRUE(menu->cachedZones.count(2)) << "kept for the next opening";
}

TEST_F(MapZoneMenuTest, AFailedZoneRequestStopsLoadingAndATapAsksAgain) {
    backend->Answer("GetZoneDetails", ScriptedBackend::ScriptFailure("down"));
    menu->Open(dot, 2);
    RunFrames(3);
    EXPECT_FALSE(menu->loadingPanel->activeSelf());
    AnswerZone(ZoneJson(2, Json::array({AreaJson(0, "A", 2, 1)})));
    // The menu is still open on zone 2, so this is a tap on the zone already selected. It must
    // send a new request, since the failure left nothing in the cache: two calls in all.
    menu->Open(dot, 2);
    RunFrames(3);
    EXPECT_EQ(backend->functionCalls().size(), 2u);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(MapZoneMenuTest, AQuickServerStillWaitsOneAndAHalfSecondsBeforeTheStage) {
    AnswerZone(ZoneJson(2, Json::array({AreaJson(1, "A", 3, 2)})));
    menu->Open(dot, 2);
    RunFrames(3);
    AnswerStage();
    ButtonOf(Lines()[0], 2).GetComponent<engine::Button>()->Click();
    const double clicked = engine::Time::time();
    EXPECT_TRUE(menu->currentlyGoingToStage);
    EXPECT_TRUE(menu->loadingPanel->activeSelf());

    // The travel is under way, so this call must change nothing, or the stage would be set up for
    // a zone the player didn't pick.
    menu->Open(otherDot, 4);
    EXPECT_EQ(menu->currentZoneId, 2) << "taps on the map are ignored while travelling";

    host.RunUntil([&] { return combat->stageSetUps > 0; }, 300);
    ASSERT_EQ(combat->stageSetUps, 1);
    EXPECT_GE(engine::Time::time() - clicked, MapZoneMenu::MIN_TRAVEL_SECONDS);
    // The scripted reply comes well before the minimum wait is over, so the minimum alone decides
    // the moment of arrival. The tenth of a second on top leaves room for the frames in which the
    // end of the wait is noticed.
    EXPECT_LT(engine::Time::time() - clicked, MapZoneMenu::MIN_TRAVEL_SECONDS + 0.1);
    EXPECT_EQ(combat->zoneNumber, 2);
    EXPECT_EQ(combat->areaNumber, 1);
    EXPECT_EQ(combat->stageNumber, 2);
    EXPECT_TRUE(combat->stage.has_value());
    EXPECT_FALSE(menu->currentlyGoingToStage);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(menu->loadingPanel->activeSelf());
    // Arriving unpauses the player, whereas closing the menu by hand leaves the pause in place.
    EXPECT_FALSE(player->isPaused);
}

TEST_F(MapZoneMenuTest, WithoutACombatScreenAStageButtonNeitherTravelsNorBlacksOut) {
    AnswerZone(ZoneJson(2, Json::array({AreaJson(1, "A", 3, 2)})));
    menu->Open(dot, 2);
    RunFrames(3);
    scene.Destroy(&combat->object());
    // Destroying takes effect through the engine's frame, so one is run before the click to be
    // sure that the combat screen is gone when the menu looks for it.
    RunFrames(1);
    ButtonOf(Lines()[0], 1).GetComponent<engine::Button>()->Click();
    RunFrames(3);
    EXPECT_FALSE(menu->currentlyGoingToStage);
    EXPECT_FALSE(menu->loadingPanel->activeSelf());
    EXPECT_EQ(backend->functionCalls().size(), 1u) << "only the zone was asked for";
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "no combat screen"));
}

TEST_F(MapZoneMenuTest, TheMapDotOpensItsZone) {
    auto* button = Make("Dot button")->AddComponent<MapZoneButton>();
    button->dotImage = dot;
    button->zoneId = 4;
    AnswerZone(ZoneJson(4, Json::array({AreaJson(0, "A", 2, 1)})));
    // The button is given only its dot and its zone, not the menu, so this also shows that it
    // finds the open scene's menu by itself.
    button->OnClick();
    RunFrames(3);
    EXPECT_EQ(menu->currentZoneId, 4);
    EXPECT_EQ(dot->sprite, menu->mapDotActiveImage);
    EXPECT_EQ((*backend->functionCalls()[0].request.functionParameter)["zoneId"], 4);
}

// On the local backend: a fresh account beats the first stage, opens the map, picks zone 1's
// first offered stage and arrives there.
class MapZoneMenuLocal : public testsupport::SceneTest {
protected:
    MapZoneMenuLocal() {
        CloudHelper::backend = local;
        Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        combat = Make("Combat")->AddComponent<CombatScreen>();
        alert = MakeAlert<AlertMessage>();
        Make("Game")->AddComponent<Game>();
        CloseBuild();
        // Here the menu is built after the build scope has closed. This is the case for which
        // MakeMenu keeps its object inactive until every field is set.
        menu = MakeMenu(scene);
        clock.AttachTo(*local);
    }
    // The time scale is static and outlives the test's scene, so it is put back to 1 for the tests
    // that run after this one.
    ~MapZoneMenuLocal() override { engine::Time::SetTimeScale(1); }

    std::shared_ptr<platform::LocalBackend> local = std::make_shared<platform::LocalBackend>(
        ":memory:", platform::LocalBackend::ReplyTiming::NEXT_FRAME);
    testsupport::TestServerClock clock;
    Player* player = nullptr;
    CombatScreen* combat = nullptr;
    AlertMessage* alert = nullptr;
    MapZoneMenu* menu = nullptr;
};

TEST_F(MapZoneMenuLocal, PickingZoneOnesFirstOfferedStageArrivesThere) {
    bool loggedIn = false;
    local->LoginWithCustomId({"guid-map", true, {}}, [&](const platform::LoginResult&) { loggedIn = true; }, {});
    host.RunUntil([&] { return loggedIn; }, 10);
    std::optional<CloudHelper::CheckInResponseData> checkIn;
    // The check-in has to succeed before any stage is asked for. If it doesn't, the alert's text
    // is printed with the failure to tell why.
    CheckInCalls::CheckIn([&](const CloudHelper::CheckInResponseData& r) { checkIn = r; },
                         CloudHelper::OfflineProgressChoice::NONE);
    host.RunUntil([&] { return checkIn.has_value(); }, 30);
    ASSERT_TRUE(checkIn.has_value()) << alert->message->text;

    // The first stage (the one the map never offers) is fought and beaten.
    std::optional<CombatScreen::Stage> first;
    StageCalls::GoToStage(1, 0, 0, [&](const CombatScreen::Stage& s) { first = s; });
    host.RunUntil([&] { return first.has_value(); }, 30);
    ASSERT_TRUE(first.has_value());
    const double perKill = static_cast<double>(first->goldLevel);
    // The kill count runs from 1 to enemyCount with one report for each. Every report but the last
    // claims the gold of one kill, and the last claims six times that and carries the flag that
    // the stage is finished. With a goldLevel of 10 the reports claim 10 each and then 60.
    for (int kills = 1; kills <= first->enemyCount; ++kills) {
        bool done = false, failed = false;
        const bool last = kills == first->enemyCount;
        clock.Advance(10);  // a kill takes its time
        StageCalls::StageProgress(
            BigNumber(last ? perKill * 6 : perKill), kills, first->bossPower, std::nullopt, last,
            [&](const CloudHelper::ServerPlayerData&, const std::optional<CombatScreen::Stage>&) { done = true; },
            [&] { failed = true; });
        // Each report waits for its answer before the next goes out, which keeps the kills in
        // order. A refusal also ends the wait, so the assertion below names the kill that failed
        // without waiting for the limit.
        host.RunUntil([&] { return done || failed; }, 30);
        ASSERT_TRUE(done) << kills;
    }

    auto* dot = Make("Dot")->AddComponent<engine::Image>();
    menu->Open(dot, 1);
    // The loading panel also goes away when a request fails, so its closing alone proves nothing.
    // The zone's name and the lines are checked next for that reason.
    host.RunUntil([&] { return !menu->loadingPanel->activeSelf(); }, 30);
    EXPECT_EQ(menu->zoneName->text, "Mash City");
    ASSERT_FALSE(menu->dataHolder->transform().children().empty());
    engine::Transform& line = *menu->dataHolder->transform().GetChild(0);
    // Only stage 1 is open: the button for stage 2 must not offer what the server would refuse.
    line.GetChild(1)->object().GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(menu->currentlyGoingToStage);
    // Zone 1's area 0 starts at stage 1, so button 0 leads to stage 1, which beating stage 0 has
    // just opened.
    engine::Object& firstButton = line.GetChild(0)->object();
    ASSERT_TRUE(firstButton.activeSelf());
    firstButton.GetComponent<engine::Button>()->Click();
    // An alert ends the wait as well, so a refused travel fails at once with the message the
    // player would see.
    host.RunUntil([&] { return combat->stageSetUps > 0 || alert->IsOpen(); }, 600);
    ASSERT_FALSE(alert->IsOpen()) << alert->message->text;
    EXPECT_EQ(combat->stageSetUps, 1);
    EXPECT_EQ(combat->zoneNumber, 1);
    EXPECT_EQ(combat->areaNumber, 0);
    EXPECT_EQ(combat->stageNumber, 1);
    ASSERT_TRUE(combat->stage.has_value());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(player->isPaused);
}

}  // namespace
