// The player's smaller records: skills learnt, consumables used through the server (a scripted
// one) and given back on a failure, the per-zone stage records, the gym's progress and cost, the HUD rank and the
// shadowboxing count with its greetings, its reward shouts and its gate.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Decimal.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "shell/LevelUpEffect.h"
#include "shell/Prefabs.h"
#include "shell/ScrollingRichText.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/ScriptedBackend.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using engine::Decimal;
using testsupport::ScriptedBackend;
using Type = Consumable::Type;

// Stands for the rank label's pulse effect.
class PulseMarker : public engine::Component {};

// A server that holds each shadowboxing report it is sent until the test answers it.
class ShadowboxServer : public testsupport::ScriptedBackend {
public:
    // While this is empty, reports go to the scripted backend like any other call.
    std::function<void(OnSuccess<platform::ExecuteFunctionResult>, OnFailure)> onReport;

    void ExecuteFunction(const platform::ExecuteFunctionRequest& request, OnSuccess<platform::ExecuteFunctionResult> onSuccess,
                         OnFailure onFailure) override {
        if (request.functionName != "Shadowbox" || !onReport) {
            ScriptedBackend::ExecuteFunction(request, std::move(onSuccess), std::move(onFailure));
            return;
        }
        // Neither callback is called here, so the report stays open until the test calls one of
        // them. The base class does not see it, and a report is therefore absent from
        // functionCalls().
        onReport(std::move(onSuccess), std::move(onFailure));
    }
};

// The server's answer to a report: the levels and the next requirement, with the player's record
// as it stands, so that only the levels' own effects show.
platform::ExecuteFunctionResult ShadowboxAnswer(const Player& player, int levelsAdded, int combosRequired) {
    // The fixture's stock record would overwrite the player's level, base power and bonus when the
    // reply is applied. Copying the live values over it keeps the reply from changing them.
    platform::Json record = testsupport::PlayerJson();
    record["level"] = player.level;
    record["basePowerLevel"] = player.basePowerLevel.ToDouble();
    record["revivance"]["bonus"] = player.revivance.bonus;
    const testsupport::ScriptedBackend::Outcome reply = testsupport::ScriptedBackend::Reply(
        {{"playerData", record}, {"levelsAdded", levelsAdded}, {"combosRequired", combosRequired}});
    // Reply wraps its result in a std::any. The cast has to name exactly this type, or it throws.
    platform::ExecuteFunctionResult result = std::any_cast<platform::ExecuteFunctionResult>(reply.result);
    result.functionName = "Shadowbox";
    return result;
}

class PlayerRecordsTest : public testsupport::SceneTest {
protected:
    PlayerRecordsTest() {
        // The consumables' uses and the shadowboxing reports go to the server client, on a
        // scripted backend that holds each report until the test answers it.
        CloudHelper::backend = backend;
        cloud = Make("CloudHelper")->AddComponent<CloudHelper>();
        player = Make("Player")->AddComponent<Player>();
        auto* shout = Make("Shout", &player->transform());
        shoutText = shout->AddComponent<engine::Text>();
        player->haaaText = shout->AddComponent<ScrollingRichText>();
        // The shout text starts (and can be cleared) from the first frame on.
        RunFrames(1);
        // Each report raises the count and replaces the stored reply and failure, so these belong
        // to the latest report.
        backend->onReport = [this](ShadowboxServer::OnSuccess<platform::ExecuteFunctionResult> reply,
                                   ShadowboxServer::OnFailure failure) {
            ++shadowboxReports;
            // The answer is built when the test gives it, not when the report arrives, so it
            // carries the player's record as it is at that moment.
            shadowboxReply = [this, reply](int levelsAdded, int combosRequired) {
                reply(ShadowboxAnswer(*player, levelsAdded, combosRequired));
            };
            shadowboxFailure = [failure] {
                platform::BackendError down;
                down.httpCode = 500;
                down.errorCode = platform::BackendError::Code::SERVICE_UNAVAILABLE;
                down.errorMessage = "down";
                failure(down);
            };
        };
    }

    // Replaces the whole list, which is also how a test plays a server reply that arrives in the
    // middle of a use. A quantity of 0 is kept as a stack.
    void Hold(std::vector<std::pair<Type, int>> stacks) {
        player->consumables.clear();
        for (const auto& [type, quantity] : stacks) player->consumables.push_back({type, quantity, BigNumber(10)});
    }
    // The pairs keep the list's order, so a comparison with them also checks where a stack stands.
    std::vector<std::pair<Type, int>> Held() const {
        std::vector<std::pair<Type, int>> held;
        for (const Consumable& c : player->consumables) held.emplace_back(c.type, c.quantity);
        return held;
    }
    // Both callbacks write to one list, so a test sees which of them ran, in what order, and that
    // no second one followed.
    void Use(Type type) {
        player->UseConsumable(
            type, [this](bool success) { results.push_back(success ? "then(true)" : "then(false)"); },
            [this] { results.push_back("onError"); });
    }
    // The server's answers to the next uses, in order: accepted or refused with the beans it
    // counts left, or a failure.
    void UsesAnswered(bool success, int beansLeft) {
        platform::Json record = testsupport::PlayerJson();
        record["revivance"]["bonus"] = player->revivance.bonus;
        record["consumables"] = platform::Json::array();
        // With no beans left the record holds an empty list, not a stack of 0.
        if (beansLeft > 0) record["consumables"].push_back({{"type", "BEAN"}, {"goldCost", 10.0}, {"quantity", beansLeft}});
        backend->Answer("UseConsumable",
                        ScriptedBackend::Reply(testsupport::Wire(
                            {{"success", success}, {"relevantBonusSecondsRemaining", 0}, {"playerData", record}, {"rank", 1}})));
    }
    // A failure carries no record, so the player's list afterwards is the player's own doing.
    void UsesFail() { backend->Answer("UseConsumable", ScriptedBackend::ScriptFailure("down")); }
    void Settle() { RunFrames(4); }
    // The uses sent to the server, by kind.
    std::vector<Type> SentUses() const {
        // The request names the item as text, which is matched against TypeName of the kinds
        // listed below. A name outside that list is dropped without a word, so a new kind has to
        // be added there before its uses are counted.
        std::vector<Type> sent;
        for (const auto& call : backend->functionCalls()) {
            if (call.request.functionName != "UseConsumable") continue;
            const std::string name = call.request.functionParameter->at("itemType").get<std::string>();
            for (Type type : {Type::BEAN, Type::STAMINA_PILLS, Type::EXP_PILLS, Type::AUTO_TAPPER, Type::NEURO_PILLS,
                              Type::SOUL_ORB}) {
                if (Consumable::TypeName(type) == name) sent.push_back(type);
            }
        }
        return sent;
    }
    void NeuroPills() {
        // Far enough ahead that the pills are still running when the test ends.
        player->neuroPillEndTime = static_cast<float>(engine::Time::realtimeSinceStartup()) + 1000;
    }
    // The combos, then a frame, in which the server client sends a report they made.
    void Combos(int n) {
        for (int i = 0; i < n; ++i) player->OnShadowbox();
        RunFrames(1);
    }
    // The shout's words, without their tags.
    std::string Shouted() const {
        // The entries are joined first, so a tag split over several of them is still recognised.
        // The closing bracket is tested after the append, while inTag is still set, and so it is
        // left out with the rest: "<b>HA</b>" gives "HA".
        std::string all;
        for (const std::string& entry : player->haaaText->characters) all += entry;
        std::string words;
        bool inTag = false;
        for (char ch : all) {
            if (ch == '<') inTag = true;
            if (!inTag) words += ch;
            if (ch == '>') inTag = false;
        }
        return words;
    }

    // Created by its initialiser, before the constructor's body hands it to CloudHelper. The
    // pointer is shared because the client's static keeps it too.
    std::shared_ptr<ShadowboxServer> backend = std::make_shared<ShadowboxServer>();
    CloudHelper* cloud = nullptr;
    Player* player = nullptr;
    engine::Text* shoutText = nullptr;
    std::vector<std::string> results;
    int shadowboxReports = 0;
    std::function<void(int, int)> shadowboxReply;
    std::function<void()> shadowboxFailure;
};

// ----- Skills and consumables ------------------------------------------------------------------

TEST_F(PlayerRecordsTest, ANewSkillIsLearntAndAnnouncedOnceAKnownOneIsNot) {
    // Learning a skill announces it through this prefab, so the test supplies one with the text it
    // wants to read.
    auto* prefabs = Make("Prefabs")->AddComponent<Prefabs>();
    prefabs->levelUpEffect = [](engine::Scene& s, engine::Transform* parent) {
        engine::Object* o = s.CreateObject("Level up", parent);
        auto* effect = o->AddComponent<LevelUpEffect>();
        effect->levelUpText = s.CreateObject("Text", &o->transform())->AddComponent<engine::Text>();
        return o;
    };
    player->skills = {Character::Skill::BLOCK};
    // A known skill returns false and must leave no effect behind, which is checked before the new
    // one creates its own.
    EXPECT_FALSE(player->LearnSkill(Character::Skill::BLOCK));
    EXPECT_FALSE(LevelUpEffect::IsAlreadyActive());
    EXPECT_TRUE(player->LearnSkill(Character::Skill::THOUSAND_FANG));
    EXPECT_TRUE(player->HasSkill(Character::Skill::THOUSAND_FANG));
    auto* effect = scene.FindComponent<LevelUpEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->levelUpText->text, "NEW TECHNIQUE!!\r\nTHOUSAND FANG UNLOCKED");
}

// The item is taken from the list before the server has answered, so the list is read once
// straight after the use and once after the failure. In the first case beans go 3, 2, 3.
TEST_F(PlayerRecordsTest, AUseTakesOneAtOnceAndAFailureGivesExactlyThatOneBack) {
    struct Case {
        std::vector<std::pair<Type, int>> before, whileSent;
    };
    const Case cases[] = {
        {{{Type::EXP_PILLS, 2}, {Type::BEAN, 3}}, {{Type::EXP_PILLS, 2}, {Type::BEAN, 2}}},
        // The last one goes from the list, and comes back as a stack of one.
        {{{Type::BEAN, 1}, {Type::EXP_PILLS, 2}}, {{Type::EXP_PILLS, 2}}},
    };
    UsesFail();
    std::size_t sent = 0;
    for (const Case& c : cases) {
        Hold(c.before);
        results.clear();
        Use(Type::BEAN);
        EXPECT_EQ(Held(), c.whileSent);
        Settle();
        // The count grows by exactly one for each case, so a failed use is not sent a second time.
        ASSERT_EQ(SentUses().size(), ++sent);
        EXPECT_EQ(results, std::vector<std::string>{"onError"});
        // Compared by kind and not by position, because a stack that had left the list need not
        // return to its old place: the single bean stood first and may come back last.
        std::map<Type, int> expected(c.before.begin(), c.before.end()), now;
        for (const auto& [type, quantity] : Held()) now[type] += quantity;
        EXPECT_EQ(now, expected);
        // The map adds up stacks of the same kind, so it would hide a bean returned as a second
        // stack. The size shows it.
        EXPECT_EQ(player->consumables.size(), c.before.size());
    }
    EXPECT_EQ(SentUses(), (std::vector<Type>{Type::BEAN, Type::BEAN}));
}

// The bean goes back to the stack that is in the list when the failure arrives, 4 + 1 = 5. A
// pointer kept to the stack it came from would dangle, since the list was cleared and refilled in
// between.
TEST_F(PlayerRecordsTest, AFailureAfterAReplyReplacedTheListAddsToTheNewListRatherThanReviveTheOldStack) {
    UsesFail();
    Hold({{Type::BEAN, 1}});
    Use(Type::BEAN);
    // Another reply brought the server's list meanwhile.
    Hold({{Type::SOUL_ORB, 1}, {Type::BEAN, 4}});
    Settle();
    EXPECT_EQ(Held(), (std::vector<std::pair<Type, int>>{{Type::SOUL_ORB, 1}, {Type::BEAN, 5}}));
}

// A stack of 0 and a kind that is not in the list are treated alike. A caller gets neither
// callback in that case, so it must not wait for one.
TEST_F(PlayerRecordsTest, NothingHeldMeansNoRequestAndNoCallback) {
    Hold({{Type::BEAN, 0}, {Type::EXP_PILLS, 1}});
    Use(Type::BEAN);
    Use(Type::SOUL_ORB);
    Settle();
    EXPECT_TRUE(SentUses().empty());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(player->GetConsumableQuantity(Type::EXP_PILLS), 1);
    EXPECT_EQ(player->GetConsumableQuantity(Type::SOUL_ORB), 0);
    EXPECT_EQ(player->GetConsumable(Type::SOUL_ORB), nullptr);
}

TEST_F(PlayerRecordsTest, ABeanThatTheServerAcceptsFillsHealthStaminaAndKi) {
    player->health = 20;
    player->stamina = 10;
    player->ki = 5;
    Hold({{Type::BEAN, 2}});
    // The refusal reports one bean left, because the next use needs a bean to take; with an empty
    // list it would send nothing and the second answer would not be reached.
    UsesAnswered(false, 1);
    UsesAnswered(true, 0);
    Use(Type::BEAN);
    Settle();
    // A refusal is an answer, not a failure: it arrives as then(false) and has no effect on
    // health.
    EXPECT_EQ(player->health, 20);
    Use(Type::BEAN);
    Settle();
    EXPECT_EQ(player->health, player->maxHealth);
    EXPECT_EQ(player->stamina, player->maxStamina);
    EXPECT_EQ(player->ki, player->maxKi);
    EXPECT_EQ(results, (std::vector<std::string>{"then(false)", "then(true)"}));
}

// With no client the use goes down the same path as a server failure: onError alone, and the bean
// back in the list.
TEST_F(PlayerRecordsTest, WithoutAServerClientAUseFailsAndIsGivenBack) {
    scene.Destroy(&cloud->object());
    RunFrames(1);
    Hold({{Type::BEAN, 1}});
    Use(Type::BEAN);
    RunFrames(1);
    EXPECT_EQ(Held(), (std::vector<std::pair<Type, int>>{{Type::BEAN, 1}}));
    EXPECT_EQ(results, std::vector<std::string>{"onError"});
}

// ----- Stage records and the gym ---------------------------------------------------------------

TEST_F(PlayerRecordsTest, StageRecordsReadAreaDashStageAndAnythingElseAsNone) {
    // A record is two numbers around a dash. Text that is not gives area 0 and stage -1, which
    // stands for nothing completed, the same as zone 9, which has no entry.
    player->zoneCompletion = {{1, "2-4"}, {2, "x-1"}, {3, "2"}, {4, "1-"}, {5, "-3"}, {6, "3-2-1"}, {7, "0--1"}};
    struct Case {
        int zone, area, stage;
    };
    const Case cases[] = {
        {1, 2, 4}, {2, 0, -1}, {3, 0, -1}, {4, 0, -1}, {5, 0, -1}, {6, 0, -1}, {7, 0, -1}, {9, 0, -1},
    };
    for (const Case& c : cases) {
        const Player::StageRecord r = player->GetHighestCompletedStageForZone(c.zone);
        EXPECT_EQ(r.area, c.area) << c.zone;
        EXPECT_EQ(r.stage, c.stage) << c.zone;
    }
    // Five warnings, for zones 2 to 6. "0--1" is the empty record itself written out, area 0 and
    // stage -1, and the absent zone 9 is no error either.
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "is not area-stage"), 5);
}

TEST_F(PlayerRecordsTest, AStageIsCompletedUpToTheRecordedOne) {
    player->zoneCompletion = {{1, "2-4"}, {2, "bad"}};
    struct Case {
        int zone, area, stage;
        bool completed;
    };
    // The area decides first and the stage only within the same area, so against 2-4 stage 1-9
    // counts as completed and 3-0 does not. Without a readable record the comparison is with 0 and
    // -1: even 0-0 is open, and only 0 with -1 passes.
    const Case cases[] = {
        {1, 2, 4, true},  {1, 1, 9, true},  {1, 2, 3, true},  {1, 2, 5, false}, {1, 3, 0, false},
        {8, 0, 0, false}, {8, 0, -1, true}, {2, 0, 0, false}, {2, 0, -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player->HasCompletedStage(c.zone, c.area, c.stage), c.completed)
            << c.zone << ": " << c.area << "-" << c.stage;
    }
}

TEST_F(PlayerRecordsTest, GymProgressRunsFromTheStartingToTheTargetMaximum) {
    struct Case {
        const char *start, *target, *power;
        bool pills;
        const char* progress;
    };
    // Progress is (power - start) / (target - start): at 150 it is 50 / 100 = 0.5. Below the start
    // it stops at 0, while above the target it runs on, 300 giving 2. Pills add 0.2 after the
    // lower limit is applied, which is why 50 with pills gives 0.2 and not the 0 that -0.5 + 0.2
    // would be held to.
    const Case cases[] = {
        {"100", "200", "50", false, "0"},   {"100", "200", "50", true, "0.2"},  {"100", "200", "150", false, "0.5"},
        {"100", "200", "300", false, "2"},  {"100", "200", "150", true, "0.7"},
        // Equal maxima: reached or not.
        {"100", "100", "100", false, "1"},  {"100", "100", "99", false, "0"},   {"100", "100", "99", true, "0.2"},
    };
    for (const Case& c : cases) {
        player->gymMeta.startingPowerLevelMax = Decimal::Parse(c.start);
        player->gymMeta.targetPowerLevelMax = Decimal::Parse(c.target);
        player->powerLevel = Decimal::Parse(c.power);
        player->neuroPillEndTime = 0;
        if (c.pills) NeuroPills();
        EXPECT_EQ(player->GetPowerProgressForGym(), Decimal::Parse(c.progress))
            << c.start << ".." << c.target << " at " << c.power << (c.pills ? " with pills" : "");
    }
    // Three of the cases have equal maxima, yet the warning appears once.
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "starting and target power are both"), 1);
}

TEST_F(PlayerRecordsTest, TheGymCostLosesTheScrollsPercent) {
    player->gymMeta.advanceCost = BigNumber(1000);
    EXPECT_EQ(player->GetGymAdvanceCost().core, 1000);
    // 12.5 % off 1000 leaves 875. The percent has an exact float value, so the result can be
    // compared exactly.
    player->bonusData.gymCostPercent = 12.5f;
    EXPECT_EQ(player->GetGymAdvanceCost().core, 875);
}

// ----- Rank ------------------------------------------------------------------------------------

TEST_F(PlayerRecordsTest, TheRankLabelPulsesWhiteOnceForANewRank) {
    auto* label = Make("Rank")->AddComponent<engine::Text>();
    // An ordinary colour, different from white, so that both the change to white and the return
    // can be seen.
    label->color = {0.2f, 0.4f, 0.6f, 1};
    auto* pulseObject = Make("Rank pulse");
    auto* pulseText = pulseObject->AddComponent<engine::Text>();
    auto* pulse = pulseObject->AddComponent<PulseMarker>();
    // Switched off first, so that finding it enabled later is SetRank's work.
    pulse->SetEnabled(false);
    player->rankValueText = label;
    player->rankPulsator = pulse;

    player->SetRank(Player::UNRANKED);
    EXPECT_EQ(label->text, "Unranked");
    EXPECT_FALSE(pulse->enabled());

    // Ranks count from 0 and are shown from 1, with a thousands separator: 1233 reads "#1,234".
    player->SetRank(0);
    EXPECT_EQ(label->text, "#1");
    EXPECT_TRUE(pulse->enabled());
    EXPECT_EQ(label->color, engine::Color::White());
    EXPECT_EQ(pulseText->color, engine::Color::White());
    RunSeconds(0.6);
    EXPECT_FALSE(pulse->enabled());
    EXPECT_EQ(label->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
    // The pulse's text ends in the label's colour, although the test never gave it one of its own.
    EXPECT_EQ(pulseText->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));

    // The same rank again must not pulse. The change to 1233 then shows that the pulse can start a
    // second time.
    player->SetRank(0);
    EXPECT_FALSE(pulse->enabled());
    player->SetRank(1233);
    EXPECT_EQ(label->text, "#1,234");
    EXPECT_TRUE(pulse->enabled());
}

// ----- Shadowboxing ----------------------------------------------------------------------------

TEST_F(PlayerRecordsTest, OnlyAMeditatedPlayerShadowboxes) {
    // The player's prestiges are left at their starting value here; the later tests set them to 1
    // to open shadowboxing.
    Combos(20);
    EXPECT_EQ(player->shadowboxCombosPerformed, 0);
    EXPECT_EQ(shadowboxReports, 0);
}

// The combos are added in steps that stop just short of each change. Without pills that is 2, 6,
// 11 and 12; with pills 2, 4, 5 and 6.
TEST_F(PlayerRecordsTest, TheFirstRoundGreetsAndReportsAtTwelveOrAfterFiveWithPills) {
    struct Case {
        bool pills;
        int warmingUpAt, reportAt;
    };
    for (const Case& c : {Case{false, 6, 12}, Case{true, 4, 6}}) {
        player->prestiges = 1;
        player->nextShadowboxAllowed = 0;
        // The previous case ended in a failed report, which leaves a requirement and a count
        // behind. The reset brings back the first round with its greetings.
        player->ResetShadowboxing();
        player->neuroPillEndTime = 0;
        if (c.pills) NeuroPills();
        shadowboxReports = 0;
        Combos(2);
        EXPECT_EQ(Shouted(), "SHADOWBOXING!") << c.pills;
        Combos(c.warmingUpAt - 2);
        EXPECT_EQ(Shouted(), "WARMING UP...") << c.pills;
        Combos(c.reportAt - c.warmingUpAt - 1);
        EXPECT_EQ(shadowboxReports, 0) << c.pills;
        Combos(1);
        EXPECT_EQ(shadowboxReports, 1) << c.pills;
        // A requirement of 0 marks a report that is still out.
        EXPECT_EQ(player->shadowboxCombosRequired, 0);
        // While the report is out, combos do not count.
        Combos(5);
        EXPECT_EQ(player->shadowboxCombosPerformed, c.reportAt) << c.pills;
        EXPECT_EQ(shadowboxReports, 1) << c.pills;
        // The server client sends one call at a time: the next round's report waits for this one.
        shadowboxFailure();
    }
}

TEST_F(PlayerRecordsTest, TheReplyShoutsByItsLevelsHalvedWithPills) {
    struct Case {
        int levels;
        bool pills;
        int bonus;
        const char* shout;
    };
    // With pills the levels are halved in whole numbers before the shout is chosen: 3 gives the
    // shout of 1, 9 that of 4, 20 that of 10, and 1 that of 0. One level has a different shout at
    // a bonus of 30, and 7 has none.
    const Case cases[] = {
        {0, false, 0, "SWISH, SWOOSH"},       {1, false, 0, "MUSCLES LIMBERING!"}, {1, false, 30, "WARMED UP"},
        {3, true, 0, "MUSCLES LIMBERING!"},   {2, false, 0, "FEELING STRETCHED!"}, {3, false, 0, "SWEATING!"},
        {9, true, 0, "HUFF, HUFF"},           {5, false, 0, "ARMS BURNING!"},      {20, true, 0, "ON FIRE!!!"},
        {10, false, 0, "ON FIRE!!!"},         {7, false, 0, ""},                   {1, true, 0, "SWISH, SWOOSH"},
    };
    for (const Case& c : cases) {
        player->prestiges = 1;
        player->nextShadowboxAllowed = 0;
        player->ResetShadowboxing();
        player->revivance.bonus = c.bonus;
        player->neuroPillEndTime = 0;
        if (c.pills) NeuroPills();
        Combos(12);
        // Calling an empty std::function throws, so the case stops here if no report went out.
        ASSERT_TRUE(shadowboxReply);
        // Puts something in the shout that the reply has to clear, which matters most for 7
        // levels, where nothing new is written over it.
        player->haaaText->AddCharacter("left over");
        shadowboxReply(c.levels, 16);
        EXPECT_EQ(Shouted(), c.shout) << c.levels << (c.pills ? " with pills" : "");
        EXPECT_EQ(player->shadowboxCombosRequired, 16);
        EXPECT_EQ(player->shadowboxCombosPerformed, 0);
        // Cleared so that the next case's check needs a report of its own and cannot pass on this
        // one's.
        shadowboxReply = nullptr;
    }
}

TEST_F(PlayerRecordsTest, AfterARewardTheNextWaitsThreeQuartersOfASecondPerRequiredCombo) {
    player->prestiges = 1;
    RunSeconds(20);  // well past the seconds the gate asks for, counted from start-up
    Combos(12);
    shadowboxReply(1, 12);
    const float replyTime = static_cast<float>(engine::Time::time());
    // 12 combos x 0.75 s = 9 s, counted in game time from the reply.
    EXPECT_FLOAT_EQ(player->nextShadowboxAllowed, replyTime + 9);
    // The requirement is met again, but the wait holds the report back. These combos still count,
    // so a single one after the wait is enough to send it.
    Combos(12);
    EXPECT_EQ(shadowboxReports, 1);
    RunSeconds(9.1);
    Combos(1);
    EXPECT_EQ(shadowboxReports, 2);
}

// A failure sets a smaller requirement and, unlike a reward, no wait: the count stands at 12, and
// one more combo sends the report at once.
TEST_F(PlayerRecordsTest, AFailedReportAsksAgainAfterFourCombos) {
    player->prestiges = 1;
    Combos(12);
    shadowboxFailure();
    EXPECT_EQ(player->shadowboxCombosRequired, Player::SHADOWBOX_RETRY_COMBOS);
    // The count was not reset: the next combo already reaches four.
    Combos(1);
    EXPECT_EQ(shadowboxReports, 2);
}

}  // namespace
