// The healing tank: the heal steps, who comes to the tank after a death, the story lines told
// visit by visit, the first visit's story step and linking panel, and the welcome lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "items/Equipment.h"
#include "shell/CloudSaveSetupPanel.h"
#include "shell/Interactive.h"
#include "social/VorrelChat.h"
#include "social/VorrelChatHelper.h"
#include "tests/support/FakeChatTransport.h"
#include "tests/world/HallFixture.h"
#include "world/HallSensei.h"
#include "world/HealingTank.h"

namespace {

using platform::Json;

// A tank with the anchors its visits need: where the sensei appears, where he walks to, and where
// the docked player floats. The height of 6 on the body anchor is what the healing test reads back
// from the player.
class TankTest : public halltest::HallTest {
protected:
    TankTest() {
        engine::Object* tankObject = Make("Healing tank");
        options = tankObject->AddComponent<Interactive>();
        options->ALabel = HealingTank::ENTER_LABEL;
        tank = tankObject->AddComponent<HealingTank>();
        // The visiting sensei walks 70 units out, so his visit can be seen.
        tank->senseiSpawnAnchor = Make("Spawn");
        tank->senseiSpawnAnchor->transform().SetPosition({-40, 0, 0});
        tank->senseiLeaveAnchor = Make("Leave");
        tank->senseiLeaveAnchor->transform().SetPosition({-110, 0, 0});
        tank->bodyAnchor = Make("Body");
        tank->bodyAnchor->transform().SetPosition({0, 6, 0});
        RunFrames(1);
    }
    // The tests set the static story state, so it is put back for whichever test follows.
    ~TankTest() override { CloudHelper::storyState = StoryState::NOT_LOADED; }

    HealingTank* tank = nullptr;
    Interactive* options = nullptr;
};

// The first step comes at once on docking and the next ones every three seconds. With a maximum of
// 100 a step is 13, so health goes 1, 14, 27, 40, while ki at 95 would reach 108 and is held at
// 100.
TEST_F(TankTest, EachStepHealsThirteenPercentOfTheMaximumInWholeNumbersNeverAboveIt) {
    player->senseiState = static_cast<int>(SenseiState::STANDARD);
    player->health = 1;
    player->ki = 95;
    tank->Dock(false, false);
    EXPECT_TRUE(HealingTank::IsDocked());
    EXPECT_EQ(player->health, 14);
    EXPECT_EQ(player->ki, 100) << "never above the maximum";
    // The extra 0.05 s puts the reading just after the second step instead of on its edge, and the
    // margin carries over to the third.
    RunSeconds(3.05);
    EXPECT_EQ(player->health, 27);
    RunSeconds(3);
    EXPECT_EQ(player->health, 40);
    EXPECT_EQ(player->transform().position().y, 6) << "he floats at the body anchor";
}

TEST_F(TankTest, UndockedTheHealingStopsAndTheWornPiecesComeBack) {
    player->senseiState = static_cast<int>(SenseiState::STANDARD);
    player->health = 1;
    std::vector<Equipment*> pieces;
    for (const auto& [id, type] : {std::pair{1, Equipment::Type::GI}, std::pair{2, Equipment::Type::BELT_KARATE},
                                   std::pair{3, Equipment::Type::CUFFS}}) {
        Equipment::Data record;
        record.id = id;
        record.type = type;
        pieces.push_back(Equipment::Create(record));
    }
    // Worn out of the order of their ids.
    for (Equipment* piece : {pieces[1], pieces[0], pieces[2]}) player->EquipItem(piece);
    const auto wornIds = [this] {
        std::vector<std::int64_t> ids;
        // Entries whose piece is gone are passed over, so the list holds the ids of living pieces
        // in worn order.
        for (const engine::Ref<Equipment>& piece : player->equipped) {
            if (piece) ids.push_back(piece->data.id);
        }
        return ids;
    };
    ASSERT_EQ(wornIds(), (std::vector<std::int64_t>{2, 1, 3}));
    tank->Dock(false, false);
    EXPECT_TRUE(player->equipped.empty()) << "he floats in his underwear";
    // Dock is a toggle: the same call that put him in the tank now takes him out.
    tank->Dock(false, false);
    EXPECT_FALSE(HealingTank::IsDocked());
    EXPECT_EQ(wornIds(), (std::vector<std::int64_t>{2, 1, 3})) << "every piece back on, in the order he wore them";
    // Long enough for two more steps. Health stays at the 14 from the step on docking, which shows
    // that the healing ended with the undocking.
    RunSeconds(6.1);
    EXPECT_EQ(player->health, 14);
    EXPECT_EQ(options->ALabel, HealingTank::ENTER_LABEL);
    EXPECT_EQ(wornIds(), (std::vector<std::int64_t>{2, 1, 3}));
}

TEST_F(TankTest, TheSenseiComesOnlyAfterADeathAndNotWhileHeNapsOrTheTrainingIsOver) {
    // There is a line of each kind, so in no row does he stay away for want of something to say.
    // STORY_1 is used up on the first ordinary visit, and RANDOM_1 serves the later ones.
    Texts("sensei_healing", {{"INTRO_1", "Hello."}, {"STORY_1", "Once."}, {"RANDOM_1", "Again?"}});
    struct Case {
        bool afterDeath;
        SenseiState state;
        StoryState story;
        bool visits;
    } cases[] = {
        {true, SenseiState::STANDARD, StoryState::EARLY, true},
        {false, SenseiState::STANDARD, StoryState::EARLY, false},
        {true, SenseiState::NECROMANCER_NAP, StoryState::EARLY, false},
        {true, SenseiState::STANDARD, StoryState::FINISH_TRAINING, false},
        {true, SenseiState::STANDARD, StoryState::FIND_GENERAL_1, false},
        {true, SenseiState::NOT_MET, StoryState::EARLY, true},
        {true, SenseiState::WAITING_IN_GYM, StoryState::WAVE_FIST, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        player->senseiState = static_cast<int>(c.state);
        CloudHelper::storyState = c.story;
        tank->Dock(c.afterDeath, false);
        EXPECT_EQ(tank->isSenseiInChamber, c.visits);
        // The first meeting is left out because it keeps the button disabled for longer; the
        // first-visit test below follows that case through.
        if (c.state != SenseiState::NOT_MET) {
            EXPECT_TRUE(options->AEnabled) << "the button comes back";
        }
        // Thirty seconds cover his lines and the walk to the leave anchor, after which the chamber
        // counts as empty.
        RunSeconds(30);
        EXPECT_FALSE(tank->isSenseiInChamber) << "he walked out";
        // This undocks the player. Without it the next row's Dock would take him out instead of
        // putting him in.
        tank->Dock(false, false);
        RunFrames(1);
    }
}

TEST_F(TankTest, EveryStoryLineIsToldOnceInOrderThenRandomLinesAndNoneMeansSilence) {
    Texts("sensei_healing", {{"STORY_1", "a"}, {"STORY_2", "b"}, {"STORY_3", "c"}, {"RANDOM_1", "r"}});
    std::vector<std::string> told;
    for (int visit = 0; visit < 5; ++visit) {
        // Asking for the keys also counts the visit: the heard counter goes up with each story
        // line and stops at 3, the number of lines, once random lines take over.
        const auto keys = tank->SenseiVisitKeys(SenseiState::STANDARD);
        ASSERT_EQ(keys.size(), 1u);
        told.push_back(keys.front());
    }
    EXPECT_EQ(told, (std::vector<std::string>{"STORY_1", "STORY_2", "STORY_3", "RANDOM_1", "RANDOM_1"}));
    EXPECT_EQ(tank->senseiStoryHeard, 3);

    Texts("sensei_healing", {{"STORY_1", "a"}});
    // A counter beyond the list means that the whole story has been heard. It must not be used as
    // an index: with 7 heard and one line present, the choice goes on to the random lines.
    tank->senseiStoryHeard = 7;  // saved with a longer story
    EXPECT_TRUE(tank->SenseiVisitKeys(SenseiState::STANDARD).empty()) << "no random line: he says nothing";
    player->senseiState = static_cast<int>(SenseiState::STANDARD);
    // An empty key list cancels the visit itself, so the player is not left waiting on a disabled
    // button for a sensei with nothing to say.
    tank->Dock(true, false);
    EXPECT_FALSE(tank->isSenseiInChamber) << "and does not come";
    EXPECT_TRUE(options->AEnabled);
}

TEST_F(TankTest, TheFirstVisitStartsTheStoryOpensTheLinkingPanelAndThenFreesTheButton) {
    Texts("sensei_healing", {{"INTRO_1", "Hello."}, {"INTRO_2", "Rest."}});
    engine::Object* hall = Make("Hall sensei");
    hall->AddComponent<HallSensei>();
    engine::Object* linkingObject = Make("Linking");
    auto* linking = linkingObject->AddComponent<CloudSaveSetupPanel>();
    linking->panel = Make("Link panel");
    // The panel starts closed, so IsOpen can turn true only when the tank's first visit opens it.
    linking->panel->SetActive(false);
    // A connected chat, so that the welcome goes out.
    engine::Object* chatObject = Make("Chat");
    auto* chat = chatObject->AddComponent<VorrelChat>();
    chatObject->AddComponent<VorrelChatHelper>();
    auto transport = std::make_shared<testsupport::FakeChatTransport>();
    chat->client = transport;
    chat->connectionState = VorrelChat::ConnectionState::CONNECTED;
    RunFrames(1);
    // State 0 is NOT_MET. The load reaches the tank's button as well as the sensei, as the next
    // check shows.
    HallSensei::LoadState(0);
    EXPECT_FALSE(options->AEnabled) << "before they meet the chamber holds him";

    tank->Dock(true, false);
    RunFrames(3);
    // The story moves on within a few frames of docking, before the linking panel appears, and the
    // step goes to the server once.
    EXPECT_EQ(HallSensei::State(), SenseiState::WAITING_IN_HALL);
    ASSERT_EQ(CallsOf("UpdateSenseiState").size(), 1u);
    EXPECT_EQ(CallsOf("UpdateSenseiState")[0], (Json{{"newState", 1}}));
    EXPECT_FALSE(CloudSaveSetupPanel::IsOpen());
    // The panel opens after a delay, so it is still closed three frames in and open 1.3 s later.
    RunSeconds(1.3);
    EXPECT_TRUE(CloudSaveSetupPanel::IsOpen());
    EXPECT_FALSE(options->AEnabled);
    EXPECT_EQ(transport->SentStartingWith("C.W.E."), 0) << "no welcome before the panel is closed";
    // Closing the panel is what the visit waits for: the button is freed and the welcome is sent
    // within two frames.
    CloudSaveSetupPanel::Close();
    RunFrames(2);
    EXPECT_TRUE(options->AEnabled);
    ASSERT_EQ(transport->SentStartingWith("C.W.E.Kai "), 1) << "the welcome, as an emote on the world channel";
    EXPECT_TRUE(transport->sent.back().ends_with(HealingTank::WELCOME_CLOSING));
}

TEST_F(TankTest, APopularNameGetsAWholeLineOfItsOwnAndOtherNamesASuffixAndTheClosing) {
    const auto& suffixes = HealingTank::WelcomeMessages();
    const auto& popular = HealingTank::PopularNameWelcomeMessages();
    ASSERT_GE(suffixes.size(), 30u);
    ASSERT_GE(popular.size(), 5u);
    // The suffix is joined directly to the name, so each one has to bring its own leading space.
    for (const std::string& s : suffixes) EXPECT_EQ(s.front(), ' ') << s;
    // The two spellings show that popular names are matched without regard to case. Their line is
    // taken whole from the list, with no suffix or closing added.
    for (const char* name : {"Zenko", "zENKO"}) {
        const std::string line = HealingTank::WelcomeLine(name);
        EXPECT_NE(std::find(popular.begin(), popular.end(), line), popular.end()) << line;
    }
    const std::string line = HealingTank::WelcomeLine("Kai");
    ASSERT_TRUE(line.starts_with("Kai "));
    ASSERT_TRUE(line.ends_with(HealingTank::WELCOME_CLOSING));
    // Cuts the three letters of Kai from the front and the closing from the back. What is left
    // keeps its leading space and must match a suffix exactly.
    const std::string middle = line.substr(3, line.size() - 3 - HealingTank::WELCOME_CLOSING.size());
    EXPECT_NE(std::find(suffixes.begin(), suffixes.end(), middle), suffixes.end()) << middle;
}

}  // namespace
