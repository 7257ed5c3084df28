// The street barrier: damage by the attacker's power, rounds of nine hits, invincible healing
// with flashing messages, the idle round end, breaking, the farewell and resurrection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "fighters/Blockade.h"
#include "kit/TapHandler.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "progression/AchievementHelper.h"
#include "shell/FadeOut.h"
#include "shell/Game.h"
#include "shell/Shake.h"
#include "tests/fighters/CharacterFixture.h"

namespace fightertest {
namespace {

using engine::Decimal;

// Attackers at or below the start of this range do the weakest hit of 4; one at the end does 100 /
// 9, about 11.1, so nine such hits use up the barrier's 100 health.
constexpr float RANGE_START = 10, RANGE_END = 100;
constexpr float FADE_TIME = 1;

// Builds a complete barrier with two attackers: the weakling, whose nine hits leave it standing,
// and the strongman, whose ninth hit breaks it. Time is moved on with RunSeconds, so the waits in
// the tests are sums of the barrier's own times with a small margin.
class BlockadeTest : public CharacterTest {
protected:
    BlockadeTest() {
        // Game asks the analytics service at start; a recorder keeps tests out of the data folder.
        platform::Analytics::SetDefault(std::make_shared<platform::AnalyticsRecorder>());
        Make("Input")->AddComponent<TapHandler>();
        Make("Game")->AddComponent<Game>();
        achievements = Make("Achievements")->AddComponent<AchievementHelper>();
        weakling = MakeFighter("Weakling");
        // A power of 5 is below the range's start, so each of its hits takes 4.
        weakling->powerLevel = Decimal(5);
        strongman = MakeFighter("Strongman");
        strongman->powerLevel = Decimal(static_cast<int>(RANGE_END));
    }

    // Returns a barrier that has had its first frame with the fields below already set. Whatever
    // it reads at its start, such as the stage position, must be set before this is called.
    Blockade* MakeBlockade() {
        engine::Object* o = Make("Blockade");
        auto* body = Make("Sprite", &o->transform())->AddComponent<engine::SpriteRenderer>();
        body->sprite = standardSprite;
        o->AddComponent<engine::AudioSource>();
        auto* b = o->AddComponent<Blockade>();
        b->shake = o->AddComponent<Shake>();
        b->shake->SetEnabled(false);
        b->fadeOut = o->AddComponent<FadeOut>();
        b->fadeOut->FadeTime = FADE_TIME;
        // The finished fade deactivates the barrier instead of destroying it, so tests can still
        // read it through their pointer and resurrect it.
        b->fadeOut->DestroyOnFinish = false;
        b->fadeOut->SetEnabled(false);
        b->tooWeakText = Make("Speech", &o->transform())->AddComponent<engine::Text>();
        b->tooWeakText->SetEnabled(false);
        b->tooWeakSounds = {engine::MakeAudioClip("beep1", 0.1f), engine::MakeAudioClip("beep2", 0.1f)};
        b->powerRangeStart = RANGE_START;
        b->powerRangeEnd = RANGE_END;
        b->healingHum = Make("Hum", &o->transform())->AddComponent<engine::AudioSource>();
        b->healingHum->clip = engine::MakeAudioClip("hum", 1);
        b->healingHum->loop = true;
        b->beepingAudioSource = Make("Beeper", &o->transform())->AddComponent<engine::AudioSource>();
        b->deathSound = engine::MakeAudioClip("crash", 0.5f);
        b->deadSprite = deadSprite;
        RunFrames(1);
        return b;
    }

    // The hits land with no frame between them. The 10 does not decide the loss: the barrier works
    // that out from the attacker's power, and the weakling takes 4 a hit whatever is passed.
    static void Hit(Blockade* b, Character* attacker, int times) {
        for (int i = 0; i < times; ++i) b->TakeDamage(attacker, 10);
    }
    static bool TextShown(const Blockade* b) { return b->tooWeakText->enabled(); }
    static std::string Message(int i) { return std::string(Blockade::TOO_WEAK_MESSAGES[static_cast<std::size_t>(i)]); }
    // A grant is seen in the helper's queue of achievements still to be sent.
    bool Granted() const {
        return achievements->waitingToSend.contains(Player::Achievement::BARRICADE_TALK);
    }
    // One whole round by the weakling: nine hits, healing and the message's hold.
    void WeakRound(Blockade* b) {
        Hit(b, weakling, Blockade::HITS_TO_KILL);
        // Nine hits of 4 cost 36 health, which at 35 a second is back in about 1.03 s; the 3.5 s
        // hold follows, and 0.2 s is margin.
        RunSeconds(36.0 / Blockade::HEALING_PER_SECOND + Blockade::MESSAGE_HOLD_TIME + 0.2);
    }

    // Kept as members so that tests can tell by pointer whether the barrier shows its standing or
    // its broken sprite.
    engine::SpritePtr standardSprite = engine::MakeSprite("barrier");
    engine::SpritePtr deadSprite = engine::MakeSprite("barrier broken");
    AchievementHelper* achievements = nullptr;
    TestFighter* weakling = nullptr;
    TestFighter* strongman = nullptr;
};

TEST_F(BlockadeTest, HitDamageFollowsTheAttackersPlaceInThePowerRange) {
    Blockade* b = MakeBlockade();
    const float fullHit = 100.0f / 9;
    struct Case {
        float power;
        float damage;
    };
    // Damage grows in a straight line from 4 at power 10 to 11.11 at 100. Power 55 is half way and
    // does about 7.56. Below the start it stays at 4, but above the end it keeps growing: 190 is
    // two range widths up and does about 18.2.
    const Case cases[] = {
        {0, 4}, {RANGE_START, 4}, {55, 4 + (fullHit - 4) * 0.5f}, {RANGE_END, fullHit}, {190, 4 + (fullHit - 4) * 2},
    };
    for (const Case& c : cases) {
        weakling->powerLevel = Decimal(static_cast<int>(c.power));
        EXPECT_NEAR(b->CalculateDamageToMe(weakling, 1000), c.damage, 1e-3) << c.power;
    }
    // A hit with no attacker counts as the weakest.
    EXPECT_FLOAT_EQ(b->CalculateDamageToMe(nullptr, 1000), 4);
    b->invincible = true;
    EXPECT_EQ(b->CalculateDamageToMe(strongman, 1000), 0);
}

TEST_F(BlockadeTest, EqualRangeEndsAreReportedAndEveryHitIsTheWeakest) {
    engine::Object* o = Make("Blockade");
    auto* b = o->AddComponent<Blockade>();
    // With equal ends the range has no width to measure a place in, so even the strongman's power
    // of 100 gets the weakest hit.
    b->powerRangeStart = b->powerRangeEnd = 50;
    RunFrames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::ERROR, "powerRangeStart and powerRangeEnd"));
    EXPECT_FLOAT_EQ(b->CalculateDamageToMe(strongman, 10), 4);
}

TEST_F(BlockadeTest, NineWeakHitsTurnItInvincibleAndItHealsWhileTooWeakFlashes) {
    Blockade* b = MakeBlockade();
    Hit(b, weakling, 8);
    EXPECT_FLOAT_EQ(b->health, 68);
    EXPECT_EQ(b->timesHit, 8);
    EXPECT_FALSE(b->invincible);
    EXPECT_TRUE(b->shake->enabled());
    // Never tired, only as far as its wounds allow.
    EXPECT_FLOAT_EQ(b->stamina, b->GetEffectiveMaxStamina());
    EXPECT_FALSE(TextShown(b));

    // The ninth hit ends the round: the hit count returns to 0, and msgIndex already points at the
    // next message while the first one is on show.
    Hit(b, weakling, 1);
    const float start = Now();
    EXPECT_FLOAT_EQ(b->health, 64);
    EXPECT_TRUE(b->invincible);
    EXPECT_EQ(b->timesHit, 0);
    EXPECT_EQ(b->msgIndex, 1);
    EXPECT_EQ(b->tooWeakText->text, "TOO WEAK");
    EXPECT_TRUE(TextShown(b));
    EXPECT_TRUE(b->healingHum->isPlaying());
    EXPECT_TRUE(b->beepingAudioSource->isPlaying());

    // Hits while invincible neither hurt nor count.
    Hit(b, strongman, 3);
    EXPECT_EQ(b->timesHit, 0);

    RunSeconds(0.3);
    EXPECT_TRUE(TextShown(b));
    EXPECT_FALSE(b->shake->enabled());
    RunSeconds(0.45);  // 0.75 s: the text's dark beat
    EXPECT_FALSE(TextShown(b));
    // After about 0.75 s this expects roughly 90. The tolerance of 1 leaves room for healing that
    // moves in steps of a frame.
    EXPECT_NEAR(b->health, 64 + 35 * (Now() - start), 1);
    EXPECT_TRUE(b->invincible);
    RunSeconds(0.3);  // 1.05 s: shown again
    EXPECT_TRUE(TextShown(b));

    // 1.15 s have passed in all, and the 36 lost health needed about 1.03 s.
    RunSeconds(0.1);  // past 36 / 35 s: healed
    EXPECT_FLOAT_EQ(b->health, 100);
    EXPECT_FALSE(b->invincible);
    EXPECT_FALSE(b->healingHum->isPlaying());

    // The message holds 3.5 s after healing, then goes for good.
    RunSeconds(Blockade::MESSAGE_HOLD_TIME + 0.1);
    EXPECT_FALSE(TextShown(b));
    RunSeconds(1);
    EXPECT_FALSE(TextShown(b));
    EXPECT_FALSE(Granted());
}

TEST_F(BlockadeTest, ThreeHitsAndFifteenIdleSecondsStartTheNextMessage) {
    Blockade* b = MakeBlockade();
    // A full round first brings the barrier back to 100 health with the second message next, so
    // the three hits below leave 88.
    WeakRound(b);
    Hit(b, weakling, 3);
    EXPECT_FLOAT_EQ(b->health, 88);
    RunSeconds(14.9);
    EXPECT_FALSE(b->invincible);
    EXPECT_EQ(b->timesHit, 3);
    // 15.1 s after the last hit the round ends without reaching nine hits, and the count starts
    // again from 0.
    RunSeconds(0.2);
    EXPECT_TRUE(b->invincible);
    EXPECT_EQ(b->timesHit, 0);
    EXPECT_EQ(b->tooWeakText->text, "NOT ENOUGH STRONK");
    RunSeconds(12.0 / Blockade::HEALING_PER_SECOND + 0.1);
    EXPECT_FLOAT_EQ(b->health, 100);
    EXPECT_FALSE(b->invincible);
}

TEST_F(BlockadeTest, APlayerAtTheEndOfTheRangeBreaksItWithTheNinthHit) {
    Blockade* b = MakeBlockade();
    // Eight hits of 11.11 take about 88.9 and leave about 11.1, so the break has to come from the
    // ninth.
    Hit(b, strongman, 8);
    EXPECT_GT(b->health, 1);
    EXPECT_FALSE(b->isDead);
    Hit(b, strongman, 1);
    EXPECT_EQ(b->health, 0);
    EXPECT_TRUE(b->isDead);
    // The ninth hit would also end a round; breaking comes first, so there is no invincibility and
    // no message.
    EXPECT_FALSE(b->invincible);
    EXPECT_FALSE(TextShown(b));
    EXPECT_EQ(b->Sprite->sprite, deadSprite);
    EXPECT_TRUE(b->fadeOut->enabled());
    EXPECT_TRUE(b->GetComponent<engine::AudioSource>()->isPlaying());

    // No round follows a break, and further hits change nothing.
    Hit(b, strongman, 2);
    RunSeconds(FADE_TIME - 0.1);
    EXPECT_TRUE(b->object().activeSelf());
    EXPECT_FALSE(TextShown(b));
    // 1.1 s after the break the one second fade is over and the barrier is hidden. Being broken by
    // force does not grant the achievement.
    RunSeconds(0.2);
    EXPECT_FALSE(b->object().activeSelf());
    EXPECT_FALSE(Granted());
}

TEST_F(BlockadeTest, AfterItsLastMessageItLeavesByItselfAndGrantsTheAchievement) {
    Blockade* b = MakeBlockade();
    // Seventeen rounds go through messages 0 to 16. The steps of WeakRound are written out here
    // because the text has to be checked between the hits and the wait.
    for (int i = 0; i < 17; ++i) {
        Hit(b, weakling, Blockade::HITS_TO_KILL);
        EXPECT_EQ(b->tooWeakText->text, Message(i));
        RunSeconds(36.0 / Blockade::HEALING_PER_SECOND + Blockade::MESSAGE_HOLD_TIME + 0.2);
        ASSERT_FALSE(b->invincible) << i;
    }
    // The eighteenth round shows the message at index 17, the last one, and leaves msgIndex at 18.
    // It starts no healing, so health stays at 64 until the barrier goes.
    Hit(b, weakling, Blockade::HITS_TO_KILL);
    EXPECT_EQ(b->tooWeakText->text, "FAREWELL, MY FRIEND!");
    EXPECT_EQ(b->msgIndex, 18);
    EXPECT_TRUE(b->invincible);
    EXPECT_FALSE(b->healingHum->isPlaying());

    RunSeconds(Blockade::MESSAGE_HOLD_TIME - 0.1);
    EXPECT_FLOAT_EQ(b->health, 64);  // no healing before the farewell
    EXPECT_FALSE(b->isDead);
    EXPECT_FALSE(Granted());
    // 3.6 s after the farewell appeared its 3.5 s hold is over, and the barrier dies with no
    // further hit.
    RunSeconds(0.2);
    EXPECT_TRUE(b->isDead);
    EXPECT_FALSE(TextShown(b));
    EXPECT_TRUE(Granted());
    RunSeconds(FADE_TIME + 0.1);
    EXPECT_FALSE(b->object().activeSelf());
}

TEST_F(BlockadeTest, TheFarewellBreaksABarrierWithMoreHealthThanTheBlow) {
    Blockade* b = MakeBlockade();
    b->maxHealth = b->health = 200;
    // Index 17 is the farewell, and calling Regenerate directly starts it without playing
    // seventeen rounds first.
    b->msgIndex = 17;
    b->Regenerate();
    RunSeconds(Blockade::MESSAGE_HOLD_TIME + 0.1);
    // The farewell has to end the barrier whatever its health; a blow of the usual 100 would leave
    // half of the 200.
    EXPECT_TRUE(b->isDead);
    EXPECT_EQ(b->health, 0);
    EXPECT_TRUE(Granted());
}

TEST_F(BlockadeTest, ResurrectRestartsTheMessagesFromTheFirst) {
    Blockade* b = MakeBlockade();
    b->msgIndex = 17;
    b->Regenerate();
    // This covers the farewell's hold and the fade after it, so the barrier is already hidden when
    // it is resurrected.
    RunSeconds(Blockade::MESSAGE_HOLD_TIME + FADE_TIME + 0.3);
    ASSERT_FALSE(b->object().activeSelf());

    b->Resurrect();
    EXPECT_TRUE(b->object().activeSelf());
    EXPECT_FALSE(b->isDead);
    EXPECT_FALSE(b->invincible);
    EXPECT_FLOAT_EQ(b->health, 100);
    EXPECT_EQ(b->Sprite->sprite, standardSprite);
    EXPECT_FALSE(b->fadeOut->enabled());
    // The fade works on the sprite's transparency, so resurrection has to restore the alpha as
    // well as the sprite, or the barrier would stand there unseen.
    EXPECT_FLOAT_EQ(b->Sprite->color.a, 1);
    EXPECT_EQ(b->msgIndex, 0);
    Hit(b, weakling, Blockade::HITS_TO_KILL);
    EXPECT_EQ(b->tooWeakText->text, "TOO WEAK");
}

TEST_F(BlockadeTest, ResurrectMidRoundAndBeforeTheBrokenBarrierIsHiddenKeepsItStanding) {
    Blockade* b = MakeBlockade();
    Hit(b, weakling, Blockade::HITS_TO_KILL);
    RunSeconds(0.2);
    // The round is still healing and flashing at this point, so both must be stopped; otherwise
    // the old round would go on and switch the text back on.
    b->Resurrect();
    EXPECT_FALSE(TextShown(b));
    EXPECT_FALSE(b->healingHum->isPlaying());
    RunSeconds(1);
    EXPECT_FALSE(TextShown(b));  // the old flash is gone

    Hit(b, strongman, Blockade::HITS_TO_KILL);
    ASSERT_TRUE(b->isDead);
    RunSeconds(FADE_TIME / 2);
    // Half the fade is still to come. The full FADE_TIME after it passes the moment when the old
    // fade would have hidden the barrier, which shows that the fade was cancelled.
    b->Resurrect();
    RunSeconds(FADE_TIME);
    EXPECT_TRUE(b->object().activeSelf());
}

TEST_F(BlockadeTest, ItIsHiddenAtStartOnceThePlayerHasStartedTraining) {
    Blockade* untrained = MakeBlockade();
    EXPECT_TRUE(untrained->object().activeSelf());
    // The position is set before the second barrier is made, since the frame run by MakeBlockade
    // is where the barrier decides whether to hide.
    world.stagePosition = Blockade::StagePosition{Player::ALLEYWAY_ZONE, Player::ALLEYWAY_AREA, 3};
    Blockade* trained = MakeBlockade();
    EXPECT_FALSE(trained->object().activeSelf());
}

}  // namespace
}  // namespace fightertest
