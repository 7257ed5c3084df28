// The shopkeeper's dialogue (keys by story state or stage, the last line repeating, a key without
// lines), the chit-chat throttle, the feat for hearing him out, and the shop's soul-orb decoration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Player.h"
#include "items/Shopkeeper.h"
#include "items/StageGold.h"
#include "items/SoulOrbInShop.h"
#include "kit/Lang.h"
#include "progression/AchievementHelper.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/Speak.h"
#include "tests/support/CloudFixture.h"

namespace {

// The player fights in zone 1, area 0.
class FixedStage : public StageGold {
public:
    // With zone 1 and area 0 an EARLY story state gives the key "1_0_", so a plain Talk() in these
    // tests speaks the three lines First, Second and Third.
    BigNumber GoldAwaitingServer() const override { return 0; }
    int ZoneNumber() const override { return 1; }
    int AreaNumber() const override { return 0; }
};

// One scene with a talking shopkeeper. The player, the achievements and the stage are the state
// his talks read or change, so tests set those directly and then call Talk() or
// GetNextMessageForKey().
class ShopkeeperTest : public testsupport::CloudTest {
protected:
    ShopkeeperTest() {
        // A name is the key plus a line number: "1_0_" already ends in an underscore, while a
        // story key gets one before the number. HEAVEN has no entry here, which the test for a key
        // without lines relies on. The text goes in before the Lang reset, so that a Lang made
        // afterwards finds it.
        engine::Assets::SetText("language/shopkeeper.xml",
                                "<texts><English>"
                                "<s name=\"1_0_1\">First.</s><s name=\"1_0_2\">Second.</s><s name=\"1_0_3\">Third.</s>"
                                "<s name=\"1_10_1\">Far away.</s>"
                                "<s name=\"STORY_FIND_GENERAL_1_1\">Find him.</s>"
                                "<s name=\"STORY_FIND_GENERAL_1_2\">Go now.</s>"
                                "<s name=\"STORY_FIND_GENERAL_1_3\">Still here?</s>"
                                "</English></texts>");
        Lang::ResetInstance();
        Make("Game")->AddComponent<Game>();
        player = Make("Player")->AddComponent<Player>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        keeper = Make("Shopkeeper")->AddComponent<Shopkeeper>();
        // The bubble's renderer, audio source and text are plain pointers on Speak, so the
        // template has to wire them itself. The text sits on a child object of the bubble.
        keeper->speakerPrefab = engine::TemplateOf<Speak>(
            [](engine::Scene& s, engine::Transform* parent) {
                engine::Object* root = s.CreateObject("Bubble", parent);
                auto* speak = root->AddComponent<Speak>();
                speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
                speak->audioSource = root->AddComponent<engine::AudioSource>();
                speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
                return root;
            },
            "Bubble");
        CloudHelper::storyState = StoryState::EARLY;
        // A static pointer to a member of this fixture: the destructor must set it back to null,
        // or it would dangle into the next test.
        StageGold::current = &stage;
        RunFrames(1);
    }
    ~ShopkeeperTest() override {
        // The stage pointer, the text overrides and the Lang instance outlive the fixture. The
        // overrides are cleared before the reset, so that a later Lang does not pick up these
        // lines.
        StageGold::current = nullptr;
        engine::Assets::ClearOverrides();
        Lang::ResetInstance();
    }

    // A whole talk: the bubble types the line and goes.
    void TalkAndWait() {
        keeper->Talk();
        // These 15 seconds also count towards the chit-chat throttle, whose test adds them into
        // its timeline.
        RunSeconds(15);
    }

    FixedStage stage;
    Player* player = nullptr;
    AchievementHelper* achievements = nullptr;
    Shopkeeper* keeper = nullptr;
};

// In EARLY the key is zone, underscore, area, underscore. In the other states listed it is
// "STORY_" and the state's name, and the stage plays no part: zone 3, area 2 leaves no trace in
// the FIND_GENERAL_1 key.
TEST_F(ShopkeeperTest, TheKeyFollowsTheStoryOrEarlyOnTheStage) {
    const struct {
        StoryState state;
        int zone, area;
        const char* key;
    } cases[] = {
        {StoryState::EARLY, 1, 0, "1_0_"},
        {StoryState::EARLY, 1, 10, "1_10_"},
        {StoryState::WAVE_FIST, 1, 0, "STORY_WAVE_FIST"},
        {StoryState::FIND_GENERAL_1, 3, 2, "STORY_FIND_GENERAL_1"},
        {StoryState::NOT_LOADED, 1, 0, "STORY_NOT_LOADED"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shopkeeper::DialogueKey(c.state, c.zone, c.area), c.key);
    // The closing underscore keeps the areas apart: "1_10_1" begins with "1_1" but not with
    // "1_1_".
    EXPECT_EQ(Shopkeeper::LinesFor("1_1_").size(), 0u) << "area 1 is not area 10";
    EXPECT_EQ(Shopkeeper::LinesFor("1_10_").size(), 1u);
}

// The index before a talk picks the line: 0 gives First, 1 Second, 2 and above Third. The dialogue
// counts as exhausted from index 2, that is after the second talk, when the third line is up next
// but has not been said yet.
TEST_F(ShopkeeperTest, AThreeLineDialogueRepeatsItsLastLineOnceExhausted) {
    const struct {
        const char* line;
        bool exhaustedAfter;
    } talks[] = {{"First.", false}, {"Second.", true}, {"Third.", true}, {"Third.", true}, {"Third.", true}};
    int talk = 0;
    for (const auto& t : talks) {
        // The trace also advances the counter, so talk is the number of the current talk, which
        // the index must equal afterwards.
        SCOPED_TRACE(++talk);
        EXPECT_EQ(keeper->GetNextMessageForKey("1_0_"), t.line);
        EXPECT_EQ(keeper->conversationIndex, talk) << "moves on every talk, past the end too";
        EXPECT_EQ(keeper->HasExhaustedDialogue(), t.exhaustedAfter);
    }
    // Past the end no line can bring a secret collectible.
    int secrets = 0;
    Shopkeeper::onSecretCollectible.Add([&](CollectionType type) {
        EXPECT_EQ(type, CollectionType::SHOPKEEPER);
        ++secrets;
    });
    // At the 0.5 percent chance of a new line, 2000 talks would bring about ten collectibles, so a
    // count of zero shows that repeats do not draw at all.
    for (int i = 0; i < 2000; ++i) keeper->GetNextMessageForKey("1_0_");
    EXPECT_EQ(secrets, 0);
}

TEST_F(ShopkeeperTest, AboutOneNewLineInTwoHundredBringsASecretCollectible) {
    // A fixed seed makes the draws, and so the count, the same on each run.
    engine::Random::Seed(41);
    int secrets = 0;
    Shopkeeper::onSecretCollectible.Add([&](CollectionType) { ++secrets; });
    // 4000 first lines, each new.
    for (int i = 0; i < 4000; ++i) {
        // "1_10_" has a single line, so without going back to 0 the second talk would already be a
        // repeat and could bring nothing.
        keeper->conversationIndex = 0;
        keeper->GetNextMessageForKey("1_10_");
    }
    // The expected 20 has a standard deviation of about 4.5, so the accepted 6 to 39 leaves more
    // than three deviations on either side.
    EXPECT_GT(secrets, 5);
    EXPECT_LT(secrets, 40) << "0.5 percent of 4000 is 20";
}

TEST_F(ShopkeeperTest, AKeyWithoutLinesSaysNothingAndKeepsTheIndex) {
    // Starting from 1 rather than 0 tells an untouched index from one that was reset as well as
    // from one that moved on.
    keeper->conversationIndex = 1;
    EXPECT_EQ(keeper->GetNextMessageForKey("9_9_"), "");
    EXPECT_EQ(keeper->conversationIndex, 1);
    CloudHelper::storyState = StoryState::HEAVEN;
    keeper->Talk();
    RunFrames(2);
    EXPECT_FALSE(keeper->bubble) << "no bubble";
    EXPECT_EQ(keeper->conversationIndex, 1);
}

TEST_F(ShopkeeperTest, ChitChatIsReportedAtMostOnceAMinute) {
    TalkAndWait();      // ~0 s: reported
    RunSeconds(15);     // ~30 s
    TalkAndWait();      // not reported
    // The talks start at 0, 30 and 61.5 seconds (15 + 15 + 15 + 16.5), so the second falls inside
    // the minute opened by the first and the third falls outside it.
    RunSeconds(16.5);   // ~61.5 s
    keeper->Talk();     // reported
    RunFrames(2);
    EXPECT_EQ(EventsNamed("Shopkeeper_ChitChat").size(), 2u);
    // Three talks but two reports: the throttle holds back the event, not the line or the index.
    EXPECT_EQ(keeper->conversationIndex, 3);
}

// The flag hasListenedToShopkeeper is a condition here, not the result: it must already be true
// when the dialogue is exhausted in FIND_GENERAL_1. Two talks are enough, since they bring the
// index from 0 to 2.
TEST_F(ShopkeeperTest, HearingHimOutWhileLookingForTheGeneralEarnsTheFeatWhileMarked) {
    const struct {
        const char* name;
        bool marked;
        StoryState state;
        bool earned;
    } cases[] = {
        {"marked", true, StoryState::FIND_GENERAL_1, true},
        {"not marked", false, StoryState::FIND_GENERAL_1, false},
        {"another state", true, StoryState::WAVE_FIST, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A feat earned in one case would still be waiting in the next and fail its first check.
        achievements->waitingToSend.clear();
        achievements->hasListenedToShopkeeper = c.marked;
        CloudHelper::storyState = c.state;
        keeper->conversationIndex = 0;
        TalkAndWait();
        EXPECT_FALSE(achievements->waitingToSend.contains(Player::Achievement::SHOPKEEPER)) << "one line of three is not enough";
        TalkAndWait();
        const bool earned = achievements->waitingToSend.contains(Player::Achievement::SHOPKEEPER);
        EXPECT_EQ(earned, c.earned);
    }
}

TEST_F(ShopkeeperTest, StartingOverClearsTheMarkUnlessHeWasHeardOut) {
    const struct {
        int index;
        bool markAfter;
    } cases[] = {{0, false}, {1, false}, {2, true}, {7, true}};
    for (const auto& c : cases) {
        // Set again in each pass, because the cases with index 0 and 1 clear it.
        achievements->hasListenedToShopkeeper = true;
        keeper->conversationIndex = c.index;
        keeper->ResetDialogueIndex();
        EXPECT_EQ(keeper->conversationIndex, 0);
        EXPECT_EQ(achievements->hasListenedToShopkeeper, c.markAfter) << c.index;
    }
    achievements->OnMeditate();
    EXPECT_TRUE(achievements->hasListenedToShopkeeper) << "a meditation marks again";
}

TEST_F(ShopkeeperTest, TheSoulOrbShowsFromTwoMeditationsAndTheDecorationsOnlyAtTwo) {
    auto* decoration = Make("Shelf")->AddComponent<SoulOrbInShop>();
    auto* orb = Make("Orb")->AddComponent<engine::SpriteRenderer>();
    orb->sprite = engine::MakeSprite("orb");
    // Kept apart from the jar, whose sprite field is overwritten by the orb's at two meditations.
    const engine::SpritePtr jarSprite = engine::MakeSprite("jar");
    auto* jar = Make("Jar")->AddComponent<engine::SpriteRenderer>();
    jar->sprite = jarSprite;
    decoration->actualSoulOrbToTurnOn = orb;
    decoration->turnTheseIntoSoulOrbs = {jar};
    // The order matters. The repeated 2 refreshes a jar that already shows the orb, which must not
    // be remembered as its own sprite; the 3 then proves that the jar comes back. The last 2 and 0
    // go through the swap and the return once more.
    const struct {
        int meditations;
        bool orbShown;
        bool jarIsOrb;
    } cases[] = {{1, false, false}, {2, true, true}, {2, true, true}, {3, true, false}, {2, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meditations);
        player->prestiges = c.meditations;
        SoulOrbInShop::Refresh();
        EXPECT_EQ(orb->object().activeSelf(), c.orbShown);
        EXPECT_EQ(jar->sprite, c.jarIsOrb ? orb->sprite : jarSprite) << "its own sprite is kept once";
    }
}

}  // namespace
