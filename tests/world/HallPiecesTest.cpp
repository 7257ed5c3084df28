// The hall's other pieces: the magic trash can, the talking head, the hallway masters, and the
// developer with his cat.
#include <gtest/gtest.h>

#include <string>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "platform/Preferences.h"
#include "platform/ReviewFlow.h"
#include "shell/AchievementEvents.h"
#include "shell/Interactive.h"
#include "shell/MapZoneMenu.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ServerRecordFixtures.h"
#include "tests/world/HallFixture.h"
#include "world/HallwayMaster.h"
#include "world/MagicTrashCan.h"
#include "world/PoorDeveloper.h"
#include "world/QZBR.h"

namespace {

using platform::Json;
using testsupport::ScriptedBackend;

// Puts together a speech bubble without a prefab: the root carries the sprite and the sound, a
// child carries the text, and Speak gets pointers to all three. The head tests assign this
// function to baseSpeak, so its parameters must stay as that field expects.
engine::Object* MakeBubble(engine::Scene& s, engine::Transform* parent) {
    engine::Object* root = s.CreateObject("Speech bubble", parent);
    auto* speak = root->AddComponent<Speak>();
    speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
    speak->audioSource = root->AddComponent<engine::AudioSource>();
    speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
    return root;
}

// Base of the fixtures below. It records earned achievements and resets the state that outlives a
// single test: the can's waiting preference, the story state and the time scale.
class PiecesTest : public halltest::HallTest {
protected:
    PiecesTest() {
        // The handler captures this fixture, so its id is kept and the destructor removes it. Left
        // in place, a later test's achievement would call into a destroyed object.
        earned = AchievementEvents::onEarned.Add([this](Achievement a) { achievements.push_back(a); });
        // A can restores its waiting piece from this preference, so a leftover value would make a
        // new can glow before anything was offered. It is deleted both before and after each test.
        platform::Preferences::Shared().DeleteKey(MagicTrashCan::WAITING_PREFERENCE_KEY);
    }
    ~PiecesTest() override {
        AchievementEvents::onEarned.Remove(earned);
        // The story state is static and several tests set it; without this reset the next test
        // would start in the wrong chapter.
        CloudHelper::storyState = StoryState::NOT_LOADED;
        platform::Preferences::Shared().DeleteKey(MagicTrashCan::WAITING_PREFERENCE_KEY);
        engine::Time::SetTimeScale(1);
    }
    int Earned(Achievement a) const { return static_cast<int>(std::count(achievements.begin(), achievements.end(), a)); }

    // The bins are assigned only after the component has been added, so the tests run one frame
    // after this call before they use the can.
    MagicTrashCan* MakeCan() {
        engine::Object* o = Make("Magic trash can");
        auto* can = o->AddComponent<MagicTrashCan>();
        can->standardBin = Make("Plain", &o->transform());
        can->glowingBin = Make("Glowing", &o->transform());
        return can;
    }
    // Reads a type with no entry as 0, since a set that was never touched is not in the map. The
    // index is not checked and must be 0 to 4.
    int Count(CollectionType type, int index) const {
        const auto& all = player->collections->collectibles;
        const auto found = all.find(type);
        return found == all.end() ? 0 : found->second[static_cast<std::size_t>(index)];
    }

    std::vector<Achievement> achievements;
    engine::Event<Achievement>::Id earned = 0;
};

// ----- The magic trash can ---------------------------------------------------------------------

TEST_F(PiecesTest, TheCanOffersThePieceAfterTheHighestOwnedAndNoneOfAFullSet) {
    // What counts is the highest owned index, not the first gap: {1, 0, 1, 0, 0} gives 3 although
    // piece 1 is missing. A count of 2 is owned just like 1. Owning the last piece alone gives
    // nothing more, even with four gaps before it.
    struct Case {
        std::array<int, 5> counts;
        std::optional<int> next;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 0}, {{1, 0, 0, 0, 0}, 1}, {{1, 0, 1, 0, 0}, 3},
        {{0, 0, 0, 2, 0}, 4}, {{1, 1, 1, 1, 1}, std::nullopt}, {{0, 0, 0, 0, 1}, std::nullopt},
    };
    // This has to come before the loop, which creates the SENSEI entry; here the type is still
    // absent from the map.
    EXPECT_EQ(MagicTrashCan::NextPieceIndex(CollectionType::SENSEI), 0) << "a set never touched";
    for (const Case& c : cases) {
        player->collections->collectibles[CollectionType::SENSEI] = c.counts;
        EXPECT_EQ(MagicTrashCan::NextPieceIndex(CollectionType::SENSEI), c.next);
    }
    MagicTrashCan* can = MakeCan();
    RunFrames(1);
    // The loop leaves its last case in place, for which there is no next piece, so this offer has
    // nothing to put in the can.
    can->AddCollectible(CollectionType::SENSEI);
    EXPECT_FALSE(can->IsGlowing()) << "the whole set is owned";
}

TEST_F(PiecesTest, ASecondOfferWhileTheCanGlowsKeepsTheFirstPiece) {
    MagicTrashCan* can = MakeCan();
    RunFrames(1);
    // With piece 0 owned the WFM offer holds index 1, while the SENSEI offer would hold index 0.
    // Both type and index therefore show which offer was kept.
    player->collections->collectibles[CollectionType::WFM] = {1, 0, 0, 0, 0};
    can->AddCollectible(CollectionType::WFM);
    can->AddCollectible(CollectionType::SENSEI);
    EXPECT_TRUE(can->IsGlowing());
    EXPECT_FALSE(can->standardBin->activeSelf());
    EXPECT_EQ(can->containedItemType, CollectionType::WFM);
    EXPECT_EQ(can->containedItemIndex, 1);
}

TEST_F(PiecesTest, TheCanGlowsAndThePieceIsUncountedUntilTheServerHasIt) {
    MagicTrashCan* can = MakeCan();
    RunFrames(1);
    can->OnPressA();
    RunFrames(3);
    EXPECT_TRUE(CallsOf("AddSecretCollectible").empty()) << "a plain can does nothing";

    // The answers are used in the order they are queued: the first call meets the 503 and the
    // repeat succeeds.
    backend->Answer("AddSecretCollectible", ScriptedBackend::HttpFailure(503, "Service Unavailable", "down"));
    backend->Answer("AddSecretCollectible", ScriptedBackend::Reply(nullptr));
    can->AddCollectible(CollectionType::VUROZOD);
    can->OnPressA();
    // Long enough for the failure to come back but too short for the repeat. In this gap the piece
    // must stay in the can and out of the player's counts.
    RunFrames(3);
    EXPECT_TRUE(can->IsGlowing()) << "the call failed";
    EXPECT_EQ(Count(CollectionType::VUROZOD, 0), 0);
    // No second press is made: the can repeats the call by itself within these seconds.
    RunSeconds(3);
    EXPECT_EQ(CallsOf("AddSecretCollectible").size(), 2u);
    EXPECT_EQ(CallsOf("AddSecretCollectible")[1], (Json{{"type", 118}, {"index", 0}}));
    EXPECT_FALSE(can->IsGlowing());
    EXPECT_EQ(Count(CollectionType::VUROZOD, 0), 1);
    // The preference goes once the server has accepted the piece; otherwise the next can would
    // offer the same piece again.
    EXPECT_FALSE(platform::Preferences::Shared().HasKey(MagicTrashCan::WAITING_PREFERENCE_KEY));
}

TEST_F(PiecesTest, APieceTheServerTurnsDownLeavesTheCanPlainAndUncounted) {
    MagicTrashCan* can = MakeCan();
    RunFrames(1);
    // A refusal by the server's script is final, unlike the HTTP failure in the test above, which
    // is tried again.
    backend->Answer("AddSecretCollectible", ScriptedBackend::ScriptFailure("not the next piece"));
    can->AddCollectible(CollectionType::SHOPKEEPER);
    can->OnPressA();
    // Far longer than the 3 s in which the repeat came after the 503, so a single call here means
    // that none is coming.
    RunSeconds(15);
    EXPECT_EQ(CallsOf("AddSecretCollectible").size(), 1u) << "not tried again";
    EXPECT_FALSE(can->IsGlowing());
    EXPECT_EQ(Count(CollectionType::SHOPKEEPER, 0), 0);
}

TEST_F(PiecesTest, ARestartKeepsTheWaitingPiece) {
    MagicTrashCan* can = MakeCan();
    RunFrames(1);
    // Pieces 0 and 1 are owned, so the waiting piece is number 2. The value is neither 0 nor 1,
    // which a can that lost its index might show by chance.
    player->collections->collectibles[CollectionType::SENSEI] = {1, 1, 0, 0, 0};
    can->AddCollectible(CollectionType::SENSEI);
    // Only the preference links the two cans: the first is destroyed and the second is never
    // offered anything.
    scene.Destroy(&can->object());
    RunFrames(1);
    MagicTrashCan* again = MakeCan();
    RunFrames(1);
    EXPECT_TRUE(again->IsGlowing());
    EXPECT_EQ(again->containedItemType, CollectionType::SENSEI);
    EXPECT_EQ(again->containedItemIndex, 2);
}

// ----- The talking head ------------------------------------------------------------------------

class HeadTest : public PiecesTest {
protected:
    // The object is switched off while the component is added and its fields are filled, so the
    // head becomes active only with its bubble maker and both mouth sprites in place.
    HeadTest() {
        engine::Object* o = Make("Head");
        o->SetActive(false);
        head = o->AddComponent<BaseQZBR>();
        head->baseSpeak = MakeBubble;
        head->idle = Make("Idle", &o->transform())->AddComponent<engine::SpriteRenderer>();
        head->talk = Make("Talk", &o->transform())->AddComponent<engine::SpriteRenderer>();
        o->SetActive(true);
        RunFrames(1);
    }
    BaseQZBR* head = nullptr;
};

TEST_F(HeadTest, TheMouthFlapsWhileBlipsComeAndIsShutOnceTheLastBlipHasRunOut) {
    head->Say(std::string("A long line that keeps the bubble busy for a while."));
    RunFrames(2);
    head->OnMouthOpen(0.6f);
    bool opened = false;
    // The open mouth sprite goes on and off while flapping, so one frame could catch it shut. The
    // loop asks only that it was open in some frame.
    for (int frame = 0; frame < 30; ++frame) {
        RunFrames(1);
        opened = opened || head->talk->enabled();
    }
    EXPECT_TRUE(opened);
    RunSeconds(0.5);
    EXPECT_FALSE(head->talk->enabled());
    EXPECT_FALSE(head->isMouthFlapping);
    EXPECT_TRUE(head->IsSpeaking()) << "the bubble still types";
    // Opens the mouth for a full second, so that ShutUp has to cut off a flap with nearly all its
    // time left instead of finding the mouth already shut.
    head->OnMouthOpen(1);
    RunFrames(1);
    head->ShutUp();
    EXPECT_FALSE(head->talk->enabled());
    EXPECT_FALSE(head->isMouthFlapping);
    EXPECT_FALSE(head->IsSpeaking());
    // Destruction is deferred: IsSpeaking is already false while the bubble object can still be
    // found. Code that searches for bubbles in the same frame will see it.
    EXPECT_EQ(scene.FindComponents<Speak>().size(), 1u) << "the bubble goes at the end of the frame";
    RunFrames(1);
    EXPECT_TRUE(scene.FindComponents<Speak>().empty());
}

// The pause between two messages has to count as speaking, or a caller that waits for silence
// would cut in after the first one.
TEST_F(HeadTest, IsSpeakingHoldsBetweenMessagesUntilTheLastIsDone) {
    head->Say(std::vector<std::string>{"One.", "Two."});
    RunSeconds(3);
    EXPECT_TRUE(head->IsSpeaking()) << "between the two messages";
    RunSeconds(30);
    EXPECT_FALSE(head->IsSpeaking());
    EXPECT_EQ(head->currentSpeak.get(), nullptr);
}

TEST_F(PiecesTest, TheHubHeadSaysTheStorysLinesUnlessTheZonePanelOpensInTheFirstMoment) {
    // The story state picks the key prefix, so EARLY finds two lines and leaves WAVE_FIST_1 out.
    // That is the count of 2 in the log. The state is set before the head is switched on.
    Texts("qzbr", {{"EARLY_1", "Welcome."}, {"EARLY_2", "Go right."}, {"WAVE_FIST_1", "Later."}});
    CloudHelper::storyState = StoryState::EARLY;
    engine::Object* o = Make("Hub head");
    o->SetActive(false);
    auto* head = o->AddComponent<QZBR>();
    head->baseSpeak = MakeBubble;
    o->SetActive(true);
    RunFrames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::INFO, "QZBR story state prefix is EARLY and has 2 messages available."));
    EXPECT_FALSE(head->IsSpeaking()) << "it waits first";
    RunSeconds(1.6);
    EXPECT_TRUE(head->IsSpeaking());

    // Switching the object off drops the current bubble, and switching it on again starts a fresh
    // wait before the first line.
    o->SetActive(false);
    EXPECT_EQ(head->currentSpeak.get(), nullptr) << "switched off, it stops";
    o->SetActive(true);
    // One second still falls within the wait, which is over by 1.6 s as shown above. The panel's
    // event therefore arrives before the head has spoken and cancels the speech for good: 2 s
    // later it is still silent.
    RunSeconds(1);
    MapZoneMenu::onOpening.Invoke();
    RunSeconds(2);
    EXPECT_FALSE(head->IsSpeaking()) << "the zone panel opened during the wait";
}

// ----- The hallway masters ---------------------------------------------------------------------

class MastersTest : public PiecesTest {
protected:
    // Interactive is added before HallwayMaster, which works through it. The master gets a single
    // lesson, so the lesson just before it is the one at which "train me" can appear.
    HallwayMaster* MakeMaster(HallwayMaster::MasterType type, TrainingMode first) {
        engine::Object* o = Make(HallwayMaster::MasterTypeName(type));
        o->AddComponent<Interactive>();
        auto* master = o->AddComponent<HallwayMaster>();
        master->masterType = type;
        master->myTrainingModes = {first};
        master->cost = Make("Price", &o->transform());
        return master;
    }
};

TEST_F(MastersTest, CounselRunsLessonStoryGenericAndFallsBackToGeneric) {
    // The texts end in a message number, but GetCounselKey returns the key without it:
    // "WAVE_FIST_GENERIC" stands for "WAVE_FIST_GENERIC_1" and any that follow.
    Texts("hallway_masters", {{"WAVE_FIST_TRAINING_BOXING_BAG_1_1", "bag"},
                              {"WAVE_FIST_STORY_EARLY_1", "early"},
                              {"WAVE_FIST_GENERIC_1", "generic"}});
    HallwayMaster* master = MakeMaster(HallwayMaster::MasterType::WAVE_FIST, TrainingMode::SLAPPING_WATER);
    HallwayMaster* other = MakeMaster(HallwayMaster::MasterType::GUT_BLENDER, TrainingMode::BREAKING_METAL_PLANKS);
    RunFrames(1);
    player->trainingMode = TrainingMode::BOXING_BAG_1;
    CloudHelper::storyState = StoryState::EARLY;
    std::vector<std::string> keys;
    // Four calls go once round the cycle of lesson, story and generic, and the fourth is back at
    // the lesson.
    for (int i = 0; i < 4; ++i) keys.push_back(master->GetCounselKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"WAVE_FIST_TRAINING_BOXING_BAG_1", "WAVE_FIST_STORY_EARLY",
                                              "WAVE_FIST_GENERIC", "WAVE_FIST_TRAINING_BOXING_BAG_1"}));
    // The remembered key has no master prefix, unlike the key that is returned.
    EXPECT_EQ(master->wfmLastTrainingSpeechKey, "_TRAINING_BOXING_BAG_1");
    // The last call gave the lesson, so the story's turn is next. The new state has no lines, so
    // an error is logged and the generic key is returned in its place.
    CloudHelper::storyState = StoryState::WAVE_FIST;
    EXPECT_EQ(master->GetCounselKey(), "WAVE_FIST_GENERIC") << "a new story state without lines";
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "No dialogue found for WAVE_FIST_STORY_WAVE_FIST"));
    // This master has no lines at all in the texts above, yet still gets its generic key: the last
    // fallback is returned without needing a text.
    EXPECT_EQ(other->GetCounselKey(), "GUT_BLENDER_GENERIC");
}

// Showing and enabling are separate answers. Showing needs a passed lesson whose successor is this
// master's; enabling only compares gold with the cost of 40. So 39 gold shows a disabled offer,
// and 50 gold counts as enabled even where nothing is shown.
TEST_F(MastersTest, TrainMeShowsOnlyAtTheNextLessonsMasterOnceTheLessonIsPassed) {
    HallwayMaster* master = MakeMaster(HallwayMaster::MasterType::WAVE_FIST, TrainingMode::SLAPPING_WATER);
    RunFrames(1);
    player->gymMeta.advanceCost = BigNumber(40);
    struct Case {
        bool passed;
        TrainingMode mode;
        double gold;
        bool shown;
        bool enabled;
    } cases[] = {
        {true, TrainingMode::COMPRESS_KI_1, 50, true, true},
        {true, TrainingMode::COMPRESS_KI_1, 39, true, false},
        {false, TrainingMode::COMPRESS_KI_1, 50, false, true},
        {true, TrainingMode::BOXING_BAG_3, 50, false, true},
        {true, TrainingMode::SLAPPING_WATER, 50, false, true},
    };
    for (const Case& c : cases) {
        player->trainingModePassed = c.passed;
        player->trainingMode = c.mode;
        player->gold = BigNumber(c.gold);
        EXPECT_EQ(master->ShouldShowTrainMe(), c.shown);
        EXPECT_EQ(master->ShouldEnableTrainMe(), c.enabled);
        // The label and the price are brought up to date here, so they are checked only after this
        // call.
        master->OnZoneUpdate(true);
        EXPECT_EQ(master->interactive->BLabel, c.shown ? HallwayMaster::TRAIN_ME_LABEL : "");
        EXPECT_EQ(master->cost->activeSelf(), c.shown);
    }
}

TEST_F(MastersTest, TrainMeTakesTheGoldAtOnceAndGivesItBackOnAnErrorOrATimeOut) {
    HallwayMaster* master = MakeMaster(HallwayMaster::MasterType::WAVE_FIST, TrainingMode::SLAPPING_WATER);
    RunFrames(1);
    player->gymMeta.advanceCost = BigNumber(40);
    player->trainingModePassed = true;
    player->trainingMode = TrainingMode::COMPRESS_KI_1;
    player->gold = BigNumber(100);
    // The first attempt gets an error and the second gets no answer, which covers both ways to a
    // refund.
    backend->Answer("UpgradeGym", ScriptedBackend::HttpFailure(500, "Internal", "broken"));
    backend->Answer("UpgradeGym", ScriptedBackend::NoAnswer());
    master->StartTraining();
    // No frame has run yet: 100 - 40 = 60 is taken inside StartTraining itself. The options are
    // switched off until the call ends, so a second purchase cannot be started meanwhile.
    EXPECT_EQ(player->gold, BigNumber(60));
    EXPECT_FALSE(master->interactive->enabled());
    RunFrames(5);
    EXPECT_EQ(player->gold, BigNumber(100)) << "the error";
    EXPECT_TRUE(master->interactive->enabled());
    master->StartTraining();
    // The time-out falls between 5 s and 17 s after the call. Until then the 40 gold stays
    // deducted.
    RunSeconds(5);
    EXPECT_EQ(player->gold, BigNumber(60)) << "still waiting";
    RunSeconds(12);
    EXPECT_EQ(player->gold, BigNumber(100)) << "the time-out";
    EXPECT_TRUE(master->cost->activeSelf());
}

// ----- The developer and his cat ---------------------------------------------------------------

class FailingReviewFlow : public platform::ReviewFlow {
public:
    // Reports the error at once, from inside the call, so the caller must cope with a callback
    // that runs before this returns.
    void RequestReviewFlow(std::function<void(ErrorCode, const ReviewInfo&)> done) override {
        done(ErrorCode::INTERNAL_ERROR, {});
    }
    // Launching would succeed, so the failure in the test can come only from the request step.
    void LaunchReviewFlow(const ReviewInfo&, std::function<void(ErrorCode)> done) override { done(ErrorCode::NO_ERROR); }
};

class DeveloperTest : public PiecesTest {
protected:
    DeveloperTest() {
        // The tests rely on the list lengths: three GENERAL lines and two CAT_TALK lines decide
        // when the indexes return to 0.
        Texts("poor_developer", {{"GENERAL_1", "one"},
                                 {"GENERAL_2", "two"},
                                 {"GENERAL_3", "three"},
                                 {"RATE_WAIT", "rate?"},
                                 {"RATE_ERROR", "oops"},
                                 {"RATE_THANKS", "thanks"},
                                 {"CAT_MOOD", "He is "},
                                 {"CAT_TALK_1", "cat one"},
                                 {"CAT_TALK_2", "cat two"}});
        engine::Object* o = Make("Developer");
        options = o->AddComponent<Interactive>();
        developer = o->AddComponent<PoorDeveloper>();
        developer->coffee = Make("Coffee");
        developer->burger = Make("Burger");
        cat = Make("Cat")->AddComponent<Vurozod>();
        developer->vurozod = cat;
        RunFrames(1);
    }
    PoorDeveloper* developer = nullptr;
    Vurozod* cat = nullptr;
    Interactive* options = nullptr;
};

// generalMessageIndex names the line to say next, so it is 1 after the first line. The silent pass
// at 10 s does not restart the wait: 10 + 36 = 46 s after the first line, the second is due.
TEST_F(DeveloperTest, WalkingPastGivesOneLineEvery45SecondsAndTheListStartsOver) {
    developer->OnPlayerWalkPast();
    EXPECT_EQ(developer->generalMessageIndex, 1);
    RunSeconds(10);
    developer->OnPlayerWalkPast();
    EXPECT_EQ(developer->generalMessageIndex, 1) << "within 45 s";
    RunSeconds(36);
    developer->OnPlayerWalkPast();
    EXPECT_EQ(developer->generalMessageIndex, 2);
    RunSeconds(46);
    // The 45 s since the last line are already over, so only this call can keep him quiet.
    developer->ShutUpForSeconds(45);
    developer->OnPlayerWalkPast();
    EXPECT_EQ(developer->generalMessageIndex, 2) << "told to keep quiet";
    RunSeconds(46);
    developer->OnPlayerWalkPast();
    EXPECT_EQ(developer->generalMessageIndex, 0) << "after the last line the first";
    // 9 is beyond the three lines, so he says the first one and the index becomes 1. Without this
    // check an old save would point past the end of the list.
    developer->generalMessageIndex = 9;  // saved with a longer list
    RunSeconds(46);
    developer->OnPlayerWalkPast();
    EXPECT_EQ(developer->generalMessageIndex, 1);
}

TEST_F(DeveloperTest, ARatingThatGoesThroughPutsSnacksOnTheDeskAndOneThatFailsCanBeTriedAgain) {
    developer->reviewManager = std::make_shared<FailingReviewFlow>();
    developer->RateGame();
    RunFrames(5);
    EXPECT_FALSE(developer->hasRatedGame);
    EXPECT_FALSE(developer->coffee->activeSelf());
    EXPECT_TRUE(options->AEnabled) << "he may try again";
    EXPECT_EQ(Earned(Achievement::RATE_GAME), 0);

    // The same developer now gets a flow that works. This shows that the failed attempt left
    // nothing behind that would block a new one.
    auto local = std::make_shared<platform::LocalReviewFlow>();
    developer->reviewManager = local;
    developer->RateGame();
    RunFrames(5);
    EXPECT_EQ(local->launches, 1);
    EXPECT_TRUE(developer->hasRatedGame);
    EXPECT_TRUE(developer->coffee->activeSelf());
    EXPECT_TRUE(developer->burger->activeSelf());
    EXPECT_FALSE(options->AEnabled);
    // The count covers both attempts, so the failed one earned nothing and the successful one
    // earned it exactly once.
    EXPECT_EQ(Earned(Achievement::RATE_GAME), 1);
}

TEST_F(DeveloperTest, AskingAboutTheCatGivesALineThenHisMoodUntilTheMoodChanges) {
    cat->mood = Vurozod::Mood::ENDLESS_SCREAMING;
    // Puts the cat's own mood change far out of reach, so the mood changes only where the test
    // sets it.
    cat->nextMoodUpdate = engine::Time::realtimeSinceStartup() + 1000;
    developer->CatEnquiry();
    EXPECT_EQ(developer->catMessageIndex, 1);
    RunFrames(1);
    // The mood is the same as at the last question, so he tells the mood and the talk index stays
    // at 1. A changed mood brings the next talk line: the index goes from 1 past the end of two
    // lines, back to 0.
    developer->CatEnquiry();
    EXPECT_EQ(developer->catMessageIndex, 1) << "the mood line instead";
    cat->mood = Vurozod::Mood::SLEEPY;
    RunFrames(1);
    developer->CatEnquiry();
    EXPECT_EQ(developer->catMessageIndex, 0) << "the second line, and the list starts over";
    EXPECT_EQ(developer->lastCatMood, Vurozod::Mood::SLEEPY);
}

// OnSave works both ways: with false it fills the record from the cat, with true it sets the cat
// from the record.
TEST_F(DeveloperTest, TheCatsMoodTimerCarriesAcrossASaveAndALoad) {
    cat->mood = Vurozod::Mood::NASTY;
    cat->nextMoodUpdate = engine::Time::realtimeSinceStartup() + 100;
    SaveFile::Data record;
    cat->OnSave(record, false);
    // The record holds the seconds left, not the due time, because the clock that nextMoodUpdate
    // is measured on does not carry over to another run.
    EXPECT_NEAR(record.secondsUntilVurozodMoodChange, 100, 0.1);
    EXPECT_EQ(record.vurozodMood, static_cast<int>(Vurozod::Mood::NASTY));
    // These 20 s pass between saving and loading and must not count: after the load the full 100 s
    // are left again.
    RunSeconds(20);
    cat->mood = Vurozod::Mood::SLEEPY;
    cat->OnSave(record, true);
    EXPECT_EQ(cat->mood, Vurozod::Mood::NASTY);
    const double due = cat->nextMoodUpdate;
    // 99 s is just short of the 100 restored and the next 2 s go past it, so the change is pinned
    // down to that gap.
    RunSeconds(99);
    EXPECT_EQ(cat->nextMoodUpdate, due) << "not changed yet";
    RunSeconds(2);
    // A change sets the next due time at least MIN_MOOD_SECONDS after the moment it happens, which
    // is close to the old due time. The 2 s are slack for that moment.
    EXPECT_GT(cat->nextMoodUpdate, due + Vurozod::MIN_MOOD_SECONDS - 2) << "changed about 100 s after the load";
}

}  // namespace
