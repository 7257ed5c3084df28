// The bestiary's model: kills counted per kind, entry stages and their thresholds, bonuses, the
// overcharge states, names, and the kill counts kept in the save record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Canvas.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "kit/SaveFile.h"
#include "progression/BeastmasterHelper.h"
#include "server/CloudHelper.h"
#include "tests/support/SceneFixture.h"

namespace {

using Type = EnemyType;
using State = BeastmasterHelper::OverchargeState;

// A player, a canvas for floating texts and the bestiary, without a screen or a server. The tests
// write the player's record and the local kill counts directly, then ask the bestiary what it
// makes of them.
class BeastmasterModelTest : public testsupport::SceneTest {
protected:
    BeastmasterModelTest() {
        player = Make("Player")->AddComponent<Player>();
        // Announcements become children of this canvas, which is where Texts() looks for them.
        player->canvas = Make("Canvas", &player->transform())->AddComponent<engine::Canvas>();
        // The least a floating text needs: an object with a text on it. Without a template the
        // bestiary would have nothing to build its announcements from.
        player->goldTextTemplate = engine::TemplateOf<engine::Text>(
            [](engine::Scene& scene, engine::Transform* parent) {
                engine::Object* o = scene.CreateObject("Floating text", parent);
                o->AddComponent<engine::Text>();
                return o;
            },
            "Floating text");
        bestiary = Make("Bestiary")->AddComponent<BeastmasterHelper>();
        CloseBuild();
        // A session well under way, so an overcharge can have ended a while ago.
        scene.clock().realtimeSinceStartup = 5000;
        // A static flag, cleared again in the destructor so that later tests don't start logged
        // in. Logged out, the bestiary reports no completed entries.
        CloudHelper::isLoggedIn = true;
        // Level 1 means the device has been found. At 0 kills aren't counted at all.
        player->beastmaster.level = 1;
    }
    ~BeastmasterModelTest() override { CloudHelper::isLoggedIn = false; }

    // The floating texts shown above the player so far.
    std::vector<std::string> Texts() const {
        // Children without a text are passed over. The texts aren't removed by reading, so a
        // second call returns the earlier ones as well.
        std::vector<std::string> texts;
        for (auto* child : player->canvas->transform().children()) {
            if (auto* t = child->object().GetComponent<engine::Text>()) texts.push_back(t->text);
        }
        return texts;
    }
    // Calls the handler directly, once per kill, so a threshold is crossed by single steps as it
    // is in play.
    void Kill(Type type, int times) {
        for (int i = 0; i < times; ++i) bestiary->OnEnemyKilled(type);
    }
    // Makes exactly n entries complete by giving the kinds numbered from 101 upwards stage 5, the
    // last one; earlier entries are dropped. The cache has to be marked for reloading, or
    // GetEntriesCompleted() would go on giving the count from before.
    void CompleteEntries(int n) {
        player->beastmaster.enemies.clear();
        for (int i = 0; i < n; ++i) player->beastmaster.enemies[101 + i] = 5;
        bestiary->entriesCompletedCache = BeastmasterHelper::RELOAD_ENTRY_COMPLETIONS;
    }
    // The real-time clock, which the end of an overcharge is measured against, not the game time
    // that Now() reads in other tests.
    float RealNow() const { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

    Player* player = nullptr;
    BeastmasterHelper* bestiary = nullptr;
};

// The first threshold is 20 kills for an ordinary kind and 4 for a boss. The announcement belongs
// to the kill that reaches it: 19 give no text, 20 give one, and 21 still leave just that one. The
// stage stays 1 throughout, as kills alone don't raise it.
TEST_F(BeastmasterModelTest, KillsAreCountedOnceTheDeviceExistsAndTheThresholdKillIsAnnouncedOnce) {
    const struct {
        const char* what;
        int deviceLevel;
        Type type;
        int kills;
        int counted;
        int stage;
        std::vector<std::string> texts;
    } rows[] = {
        {"no device: nothing counted", 0, Type::NASTY_MUGGER_1, 5, 0, 0, {}},
        {"the first kill makes it known", 1, Type::NASTY_MUGGER_1, 1, 1, 1, {}},
        {"the 19th of an ordinary kind", 1, Type::NASTY_MUGGER_1, 19, 19, 1, {}},
        {"the 20th of an ordinary kind", 1, Type::NASTY_MUGGER_1, 20, 20, 1, {"BEASTMASTER UPDATE!"}},
        {"the 21st says nothing more", 1, Type::NASTY_MUGGER_1, 21, 21, 1, {"BEASTMASTER UPDATE!"}},
        {"the 4th of a boss", 1, Type::VOZADUZA, 4, 4, 1, {"BEASTMASTER UPDATE!"}},
        {"the 3rd of a boss", 1, Type::VOZADUZA, 3, 3, 1, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        bestiary->killsMap.clear();
        // Texts() reads whatever hangs on the canvas, so the texts of the row before are removed,
        // and a frame is run, before the new kills.
        for (auto* child : player->canvas->transform().children()) scene.Destroy(&child->object());
        RunFrames(1);
        // Set before the kills, because a kill made without the device is dropped and not made up
        // for later.
        player->beastmaster.level = r.deviceLevel;
        Kill(r.type, r.kills);
        EXPECT_EQ(bestiary->GetKillCount(r.type), r.counted);
        EXPECT_EQ(bestiary->GetStage(r.type), r.stage);
        EXPECT_EQ(Texts(), r.texts);
    }
}

TEST_F(BeastmasterModelTest, AnEnemyKilledInAStageIsCountedThroughItsEvent) {
    // Goes through the event and not through Kill(), which would work even if the bestiary had not
    // subscribed.
    Enemy::onKilled.Invoke(Type::PUNK_1);
    EXPECT_EQ(bestiary->GetKillCount(Type::PUNK_1), 1);
}

// The stage used is the listed one plus the offset. Stages 1 to 4 want 20, 50, 100 and 250 kills
// of an ordinary kind, or 4, 10, 20 and 50 of a boss. Stage 3 with offset -1 is read as stage 2,
// so 50. Below stage 1 the answer is one kill; from stage 5 on it is 0.
TEST_F(BeastmasterModelTest, AnEntryAtItsLastStageWantsNothingFurtherAndNoStageReadsOutsideTheTables) {
    // Kills counted here put this kind at stage 1 even when the server doesn't list it. The other
    // mugger has none, so it stays unknown and wants its first kill.
    bestiary->killsMap[Type::NASTY_MUGGER_1] = 3;
    const struct {
        Type type;
        int serverStage;  // -1: not listed
        int offset;
        int kills;
    } rows[] = {
        {Type::NASTY_MUGGER_2, -1, 0, 1},  // unknown
        {Type::NASTY_MUGGER_1, -1, 0, 20},  // seen here only
        {Type::NASTY_MUGGER_1, 2, 0, 50},  {Type::NASTY_MUGGER_1, 3, 0, 100},
        {Type::NASTY_MUGGER_1, 4, 0, 250}, {Type::NASTY_MUGGER_1, 5, 0, 0},
        {Type::NASTY_MUGGER_1, 5, 1, 0},   // stage 6
        {Type::NASTY_MUGGER_1, 0, -1, 1},  // stage -1
        {Type::NASTY_MUGGER_1, 1, -1, 1},  {Type::NASTY_MUGGER_1, 3, -1, 50},
        {Type::VOZADUZA, 1, 0, 4},         {Type::VOZADUZA, 2, 0, 10},
        {Type::VOZADUZA, 3, 0, 20},        {Type::VOZADUZA, 4, 0, 50},
        {Type::VOZADUZA, 5, 0, 0},         {Type::MOSSDUSA_BOSS, 4, 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << EnemyTypeName(r.type) << " at " << r.serverStage << " + " << r.offset);
        // Emptied for each row, so that -1 really means a kind the server doesn't list.
        player->beastmaster.enemies.clear();
        if (r.serverStage >= 0) player->beastmaster.enemies[static_cast<int>(r.type)] = r.serverStage;
        EXPECT_EQ(bestiary->GetKillsForNextStage(r.type, r.offset), r.kills);
    }
}

TEST_F(BeastmasterModelTest, AnEnhancementDropsTheSurplusKillsAndRecountsTheCompleteEntries) {
    // 23 more than the 50 that stage 2 asks for.
    bestiary->killsMap[Type::NASTY_MUGGER_1] = 73;
    player->beastmaster.enemies[101] = 3;  // the server's reply: enhanced from 2 to 3
    // The record must hold the new stage before this call, since the threshold just met is worked
    // out from it: stage 3 less one is stage 2, which is 50 kills. The 23 beyond that are lost.
    bestiary->OnEntryUpgraded(Type::NASTY_MUGGER_1);
    EXPECT_EQ(bestiary->GetKillCount(Type::NASTY_MUGGER_1), 50);

    CompleteEntries(2);
    EXPECT_EQ(bestiary->GetEntriesCompleted(), 2);
    // Written behind the bestiary's back. The count stays at 2 until something marks the cache for
    // reloading.
    player->beastmaster.enemies[110] = 5;
    EXPECT_EQ(bestiary->GetEntriesCompleted(), 2) << "cached";
    // Any upgrade discards the cached count, so the entry added above is now seen.
    bestiary->OnEntryUpgraded(Type::GANGSTER_3);
    EXPECT_EQ(bestiary->GetEntriesCompleted(), 3);
    EXPECT_EQ(bestiary->GetKillCount(Type::GANGSTER_3), 0) << "no local count is made up";

    // While logged out the answer is 0 and must not be cached, or the bestiary would still report
    // 0 after the login that follows.
    CloudHelper::isLoggedIn = false;
    bestiary->entriesCompletedCache = BeastmasterHelper::RELOAD_ENTRY_COMPLETIONS;
    EXPECT_EQ(bestiary->GetEntriesCompleted(), 0);
    CloudHelper::isLoggedIn = true;
    EXPECT_EQ(bestiary->GetEntriesCompleted(), 3) << "logged out, nothing was cached";
}

TEST_F(BeastmasterModelTest, BonusKindsAndValuesFollowTheKindsNumberAndStage) {
    using Bonus = BeastmasterHelper::BonusType;
    EXPECT_EQ(BeastmasterHelper::GetBonusType(Type::NASTY_MUGGER_1), Bonus::EXP);      // 101
    EXPECT_EQ(BeastmasterHelper::GetBonusType(Type::NASTY_MUGGER_2), Bonus::WISDOM);   // 102
    EXPECT_EQ(BeastmasterHelper::GetBonusType(Type::RICK), Bonus::GOLD);               // 104
    EXPECT_EQ(BeastmasterHelper::GetBonusType(Type::VOZADUZA), Bonus::WISDOM);         // 111
    // Percent by stage, with the stage as index. A boss gives twice as much: at stage 4 an
    // ordinary kind gives 3 and a boss 6. Stages 0 and 1 give nothing, so the bonus begins with
    // the first enhancement.
    const int ordinary[] = {0, 0, 1, 2, 3, 5};
    const int boss[] = {0, 0, 2, 4, 6, 10};
    for (int stage = 0; stage <= 5; ++stage) {
        SCOPED_TRACE(stage);
        player->beastmaster.enemies[101] = stage;
        player->beastmaster.enemies[111] = stage;
        EXPECT_EQ(bestiary->GetBonusValue(Type::NASTY_MUGGER_1), ordinary[stage]);
        EXPECT_EQ(bestiary->GetBonusValue(Type::VOZADUZA), boss[stage]);
    }
    EXPECT_TRUE(BeastmasterHelper::IsBoss(Type::MOSSDUSA_BOSS));
    EXPECT_FALSE(BeastmasterHelper::IsBoss(Type::FARMER_3));
}

// The rows fix the order of the checks: the ten entries come first, then a running overcharge,
// then the 3000 s of cooldown, and the tokens last. Nine entries are therefore locked even with an
// overcharge running, and a lack of tokens doesn't show during the cooldown.
TEST_F(BeastmasterModelTest, TheOverchargeStateFollowsTheEntriesTheEndTimeAndTheTokens) {
    // With a price of 15, 14 tokens are too few and exactly 15 are enough.
    CloudHelper::purchaseCosts.overcharge = 15;
    player->morvaneTokens = 20;
    // Read once, as no frame runs in the loop. An end time of 0 then lies about 5000 s back, well
    // beyond the cooldown, which is why a player who never overcharged counts as ready.
    const float now = RealNow();
    const struct {
        const char* what;
        int complete;
        float endTime;
        int tokens;
        State state;
    } rows[] = {
        {"nine entries, even overcharged", 9, now + 100, 20, State::NOT_UNLOCKED},
        {"overcharged", 10, now + 100, 20, State::ACTIVE},
        {"ended 100 s ago", 10, now - 100, 20, State::COOLDOWN},
        {"ended 3000 s ago", 10, now - 3001, 20, State::READY},
        {"ended 3000 s ago, short of tokens", 10, now - 3001, 14, State::CANT_AFFORD},
        {"never overcharged", 10, 0, 15, State::READY},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CompleteEntries(r.complete);
        player->overchargeEndTime = r.endTime;
        player->morvaneTokens = r.tokens;
        EXPECT_EQ(bestiary->DetermineOverchargeState(), r.state);
    }
}

TEST_F(BeastmasterModelTest, TheFirstCheckThatFindsTheOverchargeReadySaysSoAndColoursTheMenuLabels) {
    auto* codex = Make("Codex label")->AddComponent<engine::Text>();
    auto* label = Make("Bestiary label")->AddComponent<engine::Text>();
    // Two different greys, so that a label given the other one's colour back would be noticed.
    codex->color = {0.5f, 0.5f, 0.5f, 1};
    label->color = {0.25f, 0.25f, 0.25f, 1};
    bestiary->codexMenuLabel = codex;
    bestiary->beastmasterMenuLabel = label;
    // The original colours are handed over by hand, because the labels are joined after the
    // bestiary was built. They are what the labels return to.
    bestiary->originalCodexMenuLabelColor = codex->color;
    bestiary->originalBeastmasterMenuLabelColor = label->color;
    CloudHelper::purchaseCosts.overcharge = 15;
    player->morvaneTokens = 20;
    CompleteEntries(10);
    // The bestiary looks at the overcharge from time to time, not in each frame; six seconds are
    // enough for at least one look.
    RunSeconds(6);
    EXPECT_EQ(Texts(), std::vector<std::string>{"OVERCHARGE READY!"});
    EXPECT_EQ(codex->color.g, BeastmasterHelper::OVERCHARGE_COLOR.ToColor().g);
    EXPECT_EQ(label->color.b, 1.0f);
    // Still ready at the next look, so nothing has changed and nothing more is said.
    RunSeconds(6);
    EXPECT_EQ(Texts().size(), 1u) << "said once";

    // Without tokens the overcharge is no longer ready, and the labels have to go back to their
    // own colours.
    player->morvaneTokens = 0;
    RunSeconds(6);
    EXPECT_EQ(codex->color.r, 0.5f);
    EXPECT_EQ(label->color.r, 0.25f);
}

TEST_F(BeastmasterModelTest, NamesOfOrdinaryKindsComeFromTheirMemberNamesAndBossNamesAreMadeOfTwoWords) {
    // The trailing number is dropped, the underscores become spaces and each word keeps just its
    // first capital.
    EXPECT_EQ(BeastmasterHelper::GetEnemyName(Type::NASTY_MUGGER_1), "Nasty Mugger");
    EXPECT_EQ(BeastmasterHelper::GetEnemyName(Type::FARMER_3), "Farmer");
    EXPECT_EQ(BeastmasterHelper::GetEnemyName(Type::WAVE_STUDENT_2), "Wave Student");
    EXPECT_FALSE(BeastmasterHelper::GetEnemyName(Type::VOZADUZA).empty());
    // A fixed seed makes the 50 names the same in each run, so a failure can be repeated.
    engine::Random::Seed(7);
    for (int i = 0; i < 50; ++i) {
        const std::string name = BeastmasterHelper::GenerateRandomBossName();
        EXPECT_NE(name.find(' '), std::string::npos) << name;
        // A space at the end would mean that the second word came out empty.
        EXPECT_NE(name.back(), ' ') << name;
    }
}

TEST_F(BeastmasterModelTest, EveryBossKindHasItsNameInTheCodexTexts) {
    // Counted so that the test can't pass by finding no bosses at all, in which case the loop
    // would check nothing.
    int bosses = 0;
    for (Type type : AllEnemyTypes()) {
        if (!BeastmasterHelper::IsBoss(type)) continue;
        ++bosses;
        EXPECT_FALSE(BeastmasterHelper::GetEnemyName(type).empty()) << EnemyTypeName(type);
    }
    EXPECT_EQ(bosses, 38);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

TEST_F(BeastmasterModelTest, TheKillCountsGoIntoTheSaveRecordAndADamagedRecordLoadsWhatItCan) {
    SaveFile::Data record;
    // Given with the higher number first. The map is ordered by kind, so the saved string starts
    // with 101 all the same.
    bestiary->killsMap = {{Type::VOZADUZA, 4}, {Type::NASTY_MUGGER_1, 25}};
    bestiary->OnSaveOrLoad(record, false);
    EXPECT_EQ(record.killsMapString, std::optional<std::string>("101-25,111-4"));
    bestiary->killsMap.clear();
    // The record still holds the string from the first save. It has to be removed, or the old
    // kills would come back at the next load.
    bestiary->OnSaveOrLoad(record, false);
    EXPECT_FALSE(record.killsMapString.has_value()) << "an empty map keeps no string";

    // Pairs are parted by commas and need exactly one dash between two plain numbers. An empty
    // piece is skipped, and a pair with a letter, a space, a third part or a number too large for
    // an int is dropped without harming its neighbours. " 101-2,102-9 " loses both pairs, one to
    // each outer space. When a kind comes twice the later count wins, here 7.
    const struct {
        std::optional<std::string> saved;
        std::map<Type, int> loaded;
    } rows[] = {
        {std::nullopt, {}},
        {"", {}},
        {"101-25,111-4", {{Type::NASTY_MUGGER_1, 25}, {Type::VOZADUZA, 4}}},
        {"101-25,,111-4,", {{Type::NASTY_MUGGER_1, 25}, {Type::VOZADUZA, 4}}},
        {"101-x,111-4", {{Type::VOZADUZA, 4}}},
        {"101:25;111-4", {}},
        {"101-25-3,102-9", {{Type::NASTY_MUGGER_2, 9}}},
        {"101--4,102-9", {{Type::NASTY_MUGGER_2, 9}}},
        {"101-99999999999999,102-9", {{Type::NASTY_MUGGER_2, 9}}},
        {" 101-2,102-9 ", {}},
        {"101-2,101-7", {{Type::NASTY_MUGGER_1, 7}}},
        {"-", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.saved.value_or("(none)"));
        record.killsMapString = r.saved;
        // A count that is in none of the strings. It has to be gone after each load, even of a
        // missing string, which shows that loading replaces the map and doesn't add to it.
        bestiary->killsMap[Type::BEAR] = 1;
        EXPECT_NO_THROW(bestiary->OnSaveOrLoad(record, true));
        EXPECT_EQ(bestiary->killsMap, r.loaded);
    }
}

}  // namespace
