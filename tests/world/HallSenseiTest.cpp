// The hall sensei: where each state puts him, the gear check, gossip and tips with the chit-chat
// event's minute, the pulsing menu button, and the story steps he sends until the server answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "combat/CombatScreen.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "items/Equipment.h"
#include "shell/AchievementEvents.h"
#include "shell/Interactive.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/world/HallFixture.h"
#include "world/HallCalls.h"
#include "world/HallSensei.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Each test gets one sensei at x 150, y 2, with the Interactive whose A and B buttons he fills.
// Those coordinates are the resting place the state table below compares against, so moving him
// here means changing the table as well.
class HallSenseiTest : public halltest::HallTest {
protected:
    HallSenseiTest() {
        senseiObject = Make("Hall sensei");
        senseiObject->transform().SetPosition({150, 2, 0});
        options = senseiObject->AddComponent<Interactive>();
        sensei = senseiObject->AddComponent<HallSensei>();
        menuButton = Make("Menu button");
        sensei->menuButton = menuButton;
        // The earned event is static and outlives the test, and the callback holds this fixture's
        // pointer. The id is kept so that the destructor can take the callback out; left in, a
        // later award would write into a destroyed fixture.
        earned = AchievementEvents::onEarned.Add([this](Achievement a) { achievements.push_back(a); });
        RunFrames(1);
    }
    ~HallSenseiTest() override {
        AchievementEvents::onEarned.Remove(earned);
        // The story state is static too, so a value set by one test would otherwise carry over to
        // whichever runs next.
        CloudHelper::storyState = StoryState::NOT_LOADED;
    }

    // Puts the piece straight into the player's worn list instead of going through EquipItem, so a
    // test decides both the list order and the sorting order. The id and the sprite's sorting
    // order are the two values the gear check is tested on.
    Equipment* Wear(std::int64_t id, int sortingOrder) {
        engine::Object* o = Make("Piece " + std::to_string(id));
        auto* piece = o->AddComponent<Equipment>();
        piece->data.id = id;
        piece->sprite = o->AddComponent<engine::SpriteRenderer>();
        piece->sprite->sortingOrder = sortingOrder;
        player->equipped.push_back(engine::Ref<Equipment>(piece));
        return piece;
    }
    int Earned(Achievement a) const { return static_cast<int>(std::count(achievements.begin(), achievements.end(), a)); }

    engine::Object* senseiObject = nullptr;
    engine::Object* menuButton = nullptr;
    Interactive* options = nullptr;
    HallSensei* sensei = nullptr;
    std::vector<Achievement> achievements;
    engine::Event<Achievement>::Id earned = 0;
};

// The rows run in turn on the same sensei, so a row also shows that he recovers from the one
// before. After three rows at INTRO_START_X, the gym row expects him back at x 150 although he is
// hidden there.
TEST_F(HallSenseiTest, EachStatePlacesShowsOrHidesHim) {
    struct Case {
        SenseiState state;
        StoryState story;
        bool shown;
        float x;
    } cases[] = {
        {SenseiState::NOT_MET, StoryState::EARLY, true, HallSensei::INTRO_START_X},
        {SenseiState::WAITING_IN_HALL, StoryState::EARLY, true, HallSensei::INTRO_START_X},
        {SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR, StoryState::EARLY, true, HallSensei::INTRO_START_X},
        {SenseiState::WAITING_IN_GYM, StoryState::EARLY, false, 150},
        {SenseiState::STANDARD, StoryState::WAVE_FIST, true, 150},
        {SenseiState::STANDARD, StoryState::FINISH_TRAINING, false, 150},
        {SenseiState::STANDARD, StoryState::FIND_GENERAL_1, false, 150},
        {SenseiState::NECROMANCER_NAP, StoryState::WAVE_FIST, false, 150},
        {SenseiState::NECROMANCER_DEFEATED, StoryState::WAVE_FIST, false, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The story has to be set before the state is loaded, because the outcome depends on both:
        // STANDARD shows him during WAVE_FIST and hides him at FINISH_TRAINING.
        CloudHelper::storyState = c.story;
        HallSensei::LoadState(static_cast<int>(c.state));
        EXPECT_EQ(HallSensei::State(), c.state);
        EXPECT_EQ(senseiObject->activeSelf(), c.shown);
        EXPECT_EQ(senseiObject->transform().position().x, c.x);
        EXPECT_EQ(senseiObject->transform().position().y, 2);
    }
    // The last row left him hidden, so he is brought back to a state in which he talks before his
    // two buttons are checked.
    CloudHelper::storyState = StoryState::WAVE_FIST;
    HallSensei::LoadState(static_cast<int>(SenseiState::STANDARD));
    EXPECT_EQ(options->ALabel, HallSensei::GOSSIP_LABEL);
    EXPECT_EQ(options->BLabel, HallSensei::TIPS_LABEL);
    EXPECT_TRUE(options->AEnabled && options->BEnabled);
}

// The check looks at which pieces are worn and then at their sorting orders. With the gi at 10, a
// belt at 9 lies under it and gives WRONG, while a belt at 11 lies over it and gives GOOD.
TEST_F(HallSenseiTest, TheGearCheckWantsTheBeltOverTheGi) {
    EXPECT_EQ(sensei->GetGearStatus(), HallSensei::GearStatus::NONE);
    Equipment* gi = Wear(Equipment::STARTING_GI_ID, 10);
    EXPECT_EQ(sensei->GetGearStatus(), HallSensei::GearStatus::GI);
    Equipment* belt = Wear(Equipment::STARTING_BELT_ID, 9);
    EXPECT_EQ(sensei->GetGearStatus(), HallSensei::GearStatus::WRONG) << "the belt under the gi";
    belt->sprite->sortingOrder = 11;
    EXPECT_EQ(sensei->GetGearStatus(), HallSensei::GearStatus::GOOD);
    // The gi was worn first and so is the front entry; erasing it leaves the belt alone.
    player->equipped.erase(player->equipped.begin());
    (void)gi;
    EXPECT_EQ(sensei->GetGearStatus(), HallSensei::GearStatus::BELT);

    // In this state Talk runs the gear check, so a conversation with just the gi on is what earns
    // the achievement.
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR));
    player->equipped.clear();
    Wear(Equipment::STARTING_GI_ID, 10);
    sensei->Talk();
    EXPECT_EQ(Earned(Achievement::DISRESPECTFUL), 1) << "a gi without the belt";
}

// A gossip key is the zone, the area, GOSSIP and a number counted from 1, so zone 1, area 0 starts
// at 1_0_GOSSIP_1. Past the last existing line the last one is told again, but the index still
// counts the press: three lines and four presses leave it at 4.
TEST_F(HallSenseiTest, GossipRunsThroughTheAreasLinesThenRepeatsTheLastOne) {
    Texts("sensei_hall", {{"1_0_GOSSIP_1", "one"}, {"1_0_GOSSIP_2", "two"}, {"1_0_GOSSIP_3", "three"}});
    // With no combat screen the zone and area both fall back to 0, and there are no lines for 0_0.
    // The error is logged and the index stays where it was, so no line is used up.
    sensei->HotGossip();
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "No hot gossip for key 0_0_GOSSIP!")) << "no combat screen";
    EXPECT_EQ(sensei->gossipIndex, 0);

    auto* combat = Make("Combat screen")->AddComponent<CombatScreen>();
    combat->zoneNumber = 1;
    combat->areaNumber = 0;
    // Area gossip is told when the combat screen's zone and area match these ideal ones, so both
    // pairs are set to 1 and 0.
    CloudHelper::idealNextZoneId = 1;
    CloudHelper::idealNextAreaId = 0;
    CloudHelper::storyState = StoryState::EARLY;
    HallSensei::LoadState(static_cast<int>(SenseiState::STANDARD));
    std::vector<std::string> told;
    for (int press = 0; press < 4; ++press) {
        sensei->Talk();
        // The key is noted before the talk is cancelled, and cancelling ends this line before the
        // next press.
        told.push_back(sensei->lastSaidKey);
        sensei->CancelTalking();
    }
    EXPECT_EQ(told, (std::vector<std::string>{"1_0_GOSSIP_1", "1_0_GOSSIP_2", "1_0_GOSSIP_3", "1_0_GOSSIP_3"}));
    EXPECT_EQ(sensei->gossipIndex, 4);

    combat->areaNumber = 1;  // not the ideal area: the story's line, no event
    // The presses above may have sent events of their own, so the count is taken here and compared
    // afterwards rather than expected to be zero.
    const std::size_t events = EventsNamed("Sensei_ChitChat").size();
    sensei->Talk();
    EXPECT_EQ(sensei->lastSaidKey, "EARLY_GOSSIP");
    EXPECT_EQ(sensei->gossipIndex, 4);
    RunFrames(5);
    EXPECT_EQ(EventsNamed("Sensei_ChitChat").size(), events);
}

TEST_F(HallSenseiTest, TipsWrapAfterTheLastAndTheChitChatEventGoesOutOncePerMinute) {
    std::map<std::string, std::string> tips;
    // Tip numbers have two digits, so 1 to 9 need a leading zero: HOT_TIP_09 is followed by
    // HOT_TIP_10.
    for (int i = 1; i <= 10; ++i) tips[(i < 10 ? "HOT_TIP_0" : "HOT_TIP_") + std::to_string(i)] = "tip";
    Texts("sensei_hall", tips);
    sensei->HotTip();
    RunSeconds(30);
    sensei->HotTip();
    RunFrames(5);
    EXPECT_EQ(EventsNamed("Sensei_ChitChat").size(), 1u) << "two tips 30 s apart";
    // Thirty seconds and then thirty-one put this tip 61 s after the first, just over the minute.
    // The second tip sent no event and did not restart the minute.
    RunSeconds(31);
    sensei->HotTip();
    RunFrames(5);
    EXPECT_EQ(EventsNamed("Sensei_ChitChat").size(), 2u) << "a third 61 s after the first";
    // Three tips have been told, and seven more make ten. The index goes from 9 back to 0 on the
    // last of them.
    for (int i = 3; i < 10; ++i) sensei->HotTip();
    EXPECT_EQ(sensei->tipIndex, 0);
    EXPECT_EQ(Earned(Achievement::HOT_TIPS), 1) << "the tenth tip";
    sensei->tipIndex = 23;  // saved with a longer list
    // The saved index is brought into range before use: 23 modulo 10 is 3, that tip is told, and
    // the index moves on to 4.
    sensei->HotTip();
    EXPECT_EQ(sensei->tipIndex, 4) << "23 wraps to 3, which is told";
}

TEST_F(HallSenseiTest, TheInventoryTipsPulseStartsOnTheStepAndStoppingItPutsTheButtonBack) {
    // He is put in the earlier state first so that the next load is a real change, since the pulse
    // starts on the step into the gear state and not on loading it again.
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_IN_HALL));
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR));
    // The time is chosen to land partway through a pulse, where the scale lies strictly between
    // its resting 1 and FLASH_SCALE. A change to the pulse's timing may need another moment here.
    RunSeconds(1.5);
    const float pulsing = menuButton->transform().localScale().x;
    EXPECT_GT(pulsing, 1.0f);
    EXPECT_LT(pulsing, HallSensei::FLASH_SCALE);
    sensei->StopFlashMenuButton();
    EXPECT_EQ(menuButton->transform().localScale().x, 1.0f);
    // The same state again (a stage reply) does not start the pulse over.
    HallSensei::LoadState(static_cast<int>(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR));
    // Half a second gives a wrongly restarted pulse time to move the scale away from 1.
    RunSeconds(0.5);
    EXPECT_EQ(menuButton->transform().localScale().x, 1.0f);
}

TEST_F(HallSenseiTest, ALostStoryStepIsSentAgainUntilTheServerAnswersAndStepsKeepTheirOrder) {
    // The answers are used up in the order they are given: a failure, a silence, then a success.
    // The first step therefore takes three calls, and the second step goes out on the fourth.
    backend->Answer("UpdateSenseiState", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    backend->Answer("UpdateSenseiState", ScriptedBackend::NoAnswer());
    backend->Answer("UpdateSenseiState", ScriptedBackend::Reply(nullptr));
    HallCalls::SendSenseiState(SenseiState::WAITING_IN_HALL);
    // This step is queued while the first is still unanswered. It must wait its turn, or the
    // server would receive state 2 before state 1.
    HallCalls::SendSenseiState(SenseiState::WAITING_FOR_PLAYER_TO_EQUIP_GEAR);
    // A minute leaves room for the time-out as well as the pauses between attempts.
    RunSeconds(60);
    const auto calls = CallsOf("UpdateSenseiState");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], (Json{{"newState", 1}}));
    EXPECT_EQ(calls[1], (Json{{"newState", 1}})) << "after the failure";
    EXPECT_EQ(calls[2], (Json{{"newState", 1}})) << "after the time-out";
    EXPECT_EQ(calls[3], (Json{{"newState", 2}}));
    EXPECT_TRUE(HallCalls::Waiting().empty());
}

TEST_F(HallSenseiTest, AStepTheServerRefusesIsGivenUp) {
    // A script failure is an answer from the server, unlike the 503 or the silence above. Sending
    // the step again would not change it, so it leaves the queue after one call and cannot block
    // later steps.
    backend->Answer("UpdateSenseiState", ScriptedBackend::ScriptFailure("the sensei does not go there"));
    HallCalls::SendSenseiState(SenseiState::WAITING_IN_GYM);
    RunSeconds(20);
    EXPECT_EQ(CallsOf("UpdateSenseiState").size(), 1u);
    EXPECT_TRUE(HallCalls::Waiting().empty());
}

}  // namespace
