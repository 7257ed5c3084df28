// The power-up effects: when timed and progress actions fire, the white outline's brightness over
// its step, the aura with its achievement gate, and the first transformation cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Decimal.h"
#include "statemachine/PowerUpController.h"
#include "statemachine/PowerUpControllers.h"
#include "tests/statemachine/PowerUpTestFighters.h"

namespace poweruptest {
namespace {

using engine::Decimal;

// Writes down which of its actions fired, and with what.
class Journal : public BasicPowerUpController<Charger> {
public:
    // Pairs of actions share the same time or progress so that the tests can see how ties are
    // spread over frames. Actions with equal thresholds are expected to fire in the order they are
    // registered here.
    Journal() {
        for (auto [time, name] : {std::pair{1.0f, "a"}, {1.0f, "b"}, {2.0f, "c"}}) {
            RegisterTimeTrigger(time, [this, name = std::string(name)](Charger&, const Decimal& power,
                                                                       const Voice::Sound* sound) {
                fired.push_back(name);
                powers.push_back(power);
                sounds.push_back(sound);
            });
        }
        // These note only their names, so the lists of powers and sounds hold entries from timed
        // actions alone.
        for (auto [progress, name] : {std::pair{0.5f, "p1"}, {0.5f, "p2"}}) {
            RegisterProgressTrigger(progress, [this, name = std::string(name)](Charger&, const Decimal&,
                                                                               const Voice::Sound*) {
                fired.push_back(name);
            });
        }
    }
    void CleanUp(Charger&) override { fired.push_back("cleanUp"); }

    std::vector<std::string> fired;
    std::vector<Decimal> powers;
    std::vector<const Voice::Sound*> sounds;
    int frames = 0;

protected:
    void _Start(Charger&) override { fired.push_back("start"); }
    void _Perform(Charger&, float) override { ++frames; }
};

class PowerUpControllersTest : public PowerUpTest {
protected:
    // Runs frames, feeding the controller after each, until the game time reaches the time given.
    template <typename C>
    void FeedUntil(C& controller, float until, float progress = 0) {
        // The frame runs before the controller is fed, so the last Perform is the first one at or
        // past the time given. An action due at that time has then had exactly one chance to fire,
        // which the tests below count on. Progress stays at 0 unless given, which keeps the
        // progress actions out.
        while (Now() < until) {
            RunFrames(1);
            controller.Perform(*charger, progress, Decimal(500), &charger->voice.bigHa);
        }
    }
};

TEST_F(PowerUpControllersTest, AtMostOneTimedAndOneProgressActionFirePerFrame) {
    Journal journal;
    EXPECT_FALSE(journal.IsDone(*charger));
    journal.Start(*charger);
    const float began = Now();
    FeedUntil(journal, began + 0.9f);
    EXPECT_EQ(journal.fired, std::vector<std::string>{"start"});

    // Both due at 1 s: one in the first frame past it, the other in the next.
    FeedUntil(journal, began + 1.0f);
    EXPECT_EQ(journal.fired, (std::vector<std::string>{"start", "a"}));
    RunFrames(1);
    // Progress 0.6 is past the 0.5 of both progress actions. The waiting "b" and the first of them
    // fire in the same call, so the two kinds are limited separately.
    journal.Perform(*charger, 0.6f, Decimal(500), &charger->voice.bigHa);
    EXPECT_EQ(journal.fired, (std::vector<std::string>{"start", "a", "b", "p1"}));
    // No frame runs before this call, so the clock stands still, yet "p2" fires. The limit is one
    // action per Perform, not per moment of game time.
    journal.Perform(*charger, 0.6f, Decimal(500), nullptr);
    EXPECT_EQ(journal.fired.back(), "p2");
    EXPECT_EQ(journal.powers, (std::vector<Decimal>{500, 500}));
    EXPECT_EQ(journal.sounds, (std::vector<const Voice::Sound*>{&charger->voice.bigHa, &charger->voice.bigHa}));
    // Progress actions play no part in being done.
    EXPECT_FALSE(journal.IsDone(*charger));
    FeedUntil(journal, began + 2.0f);
    EXPECT_EQ(journal.fired.back(), "c");
    EXPECT_TRUE(journal.IsDone(*charger));
    EXPECT_GT(journal.frames, 0);

    // A new run fires them all again.
    journal.fired.clear();
    journal.Start(*charger);
    // Progress is 1 from the first frame, so "p1" and "p2" go in the first two calls, long before
    // "a" is due at 1 s. Running to 2.1 s leaves 0.1 s of room after "c".
    FeedUntil(journal, Now() + 2.1f, 1);
    EXPECT_EQ(journal.fired, (std::vector<std::string>{"start", "p1", "p2", "a", "b", "c"}));
}

TEST_F(PowerUpControllersTest, TheOutlineFadesInOverTheFirstSharesAndOutOverTheLast) {
    struct Row {
        float progress;
        float brightness;
    };
    BasicPowerUpOutlineController<Charger> outline;
    outline.Start(*charger);
    EXPECT_TRUE(shake->enabled());
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.15f);
    // Brightness climbs over the first 0.15 of the step and falls over the last 0.1. So 0.075 /
    // 0.15 gives 0.5 on the way in, and (1 - 0.95) / 0.1 gives 0.5 on the way out. No frames run
    // between the calls, so the value follows the progress passed in and not the clock.
    for (const Row& r : {Row{0, 0}, Row{0.075f, 0.5f}, Row{0.15f, 1}, Row{0.5f, 1}, Row{0.9f, 1}, Row{0.95f, 0.5f},
                         Row{1, 0}}) {
        SCOPED_TRACE(r.progress);
        outline.Perform(*charger, r.progress, Decimal(0), nullptr);
        EXPECT_NEAR(charger->outlineBrightness.back(), r.brightness, 1e-5f);
    }
    // The last row already wrote a 0, so the list is emptied to show that CleanUp writes its own.
    // A step cut off in the middle would otherwise leave the outline lit.
    charger->outlineBrightness.clear();
    outline.CleanUp(*charger);
    EXPECT_EQ(charger->outlineBrightness, std::vector<float>{0});
    EXPECT_FALSE(shake->enabled());
}

TEST_F(PowerUpControllersTest, KeepingTheAuraLitAtAHighBasePowerEarnsItsAchievement) {
    struct Row {
        const char* name;
        bool isPlayer;
        int basePower;
        bool auraStillOn;
        bool earned;
    };
    // The rows 24000 and 23999 pin the threshold, which counts as reached at exactly 24000. The
    // other two have power to spare and each fail on one other condition.
    for (const Row& r : {Row{"strong player", true, 24000, true, true}, Row{"weaker player", true, 23999, true, false},
                         Row{"aura put out", true, 30000, false, false},
                         Row{"not the player", false, 30000, true, false}}) {
        SCOPED_TRACE(r.name);
        achievements.clear();
        charger->aurasActivated.clear();
        // The achievement is only for the scene's player, and this pointer is what makes the
        // charger that player or not.
        Charger::instance = r.isPlayer ? charger : nullptr;
        charger->basePowerLevel = r.basePower;
        BasicPowerUpAuraController<Charger> aura(false);
        aura.Start(*charger);
        EXPECT_EQ(charger->aurasActivated, std::vector<Charger::AuraType>{Charger::AuraType::REGULAR});
        EXPECT_TRUE(shake->enabled());
        EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.4f);
        // The aura goes out between Start and CleanUp, which shows that the award is decided at
        // the end of the effect.
        if (!r.auraStillOn) charger->DisableAura();
        aura.CleanUp(*charger);
        EXPECT_FALSE(shake->enabled());
        EXPECT_EQ(achievements, r.earned ? std::vector<Player::Achievement>{Player::Achievement::UNLOCK_AURA}
                                         : std::vector<Player::Achievement>{});
        // CleanUp stops the shake but leaves the aura as it found it, so a lit aura outlasts its
        // effect.
        EXPECT_EQ(charger->auraActive, r.auraStillOn);
    }
    // All four runs above passed false, so none of them may have made a dust ring.
    EXPECT_EQ(charger->dustRings, 0);
    BasicPowerUpAuraController<Charger> withRing(true);
    withRing.Start(*charger);
    EXPECT_EQ(charger->dustRings, 1);
}

TEST_F(PowerUpControllersTest, ATransformationCutShortMakesNoTransformation) {
    BasicPowerUpTransform1Controller<Charger> transform;
    // The aura is lit beforehand so that Start can be seen to put it out.
    charger->auraActive = true;
    transform.Start(*charger);
    EXPECT_FALSE(charger->auraActive);
    const float began = Now();
    // One second is before the first action at 1.5 s, so neither the shake nor the transformation
    // has happened when CleanUp comes.
    FeedUntil(transform, began + 1);
    // Whatever the fighter was shouting goes.
    for (const char* letter : {"H", "A", "A"}) charger->haaaText->AddCharacter(letter);
    transform.CleanUp(*charger);
    EXPECT_TRUE(charger->transformations.empty());
    EXPECT_FALSE(shake->enabled());
    EXPECT_TRUE(charger->haaaText->isScrollingTextAway);

    // Run again in full: shake at 1.5 s, the transformation with its shout a frame later, settled at 3 s.
    charger->haaaText->ClearText();
    // The same controller is used again, so Start has to set its clock and its actions back. The
    // text was cleared first to keep the old letters out of the shout read below.
    transform.Start(*charger);
    const float again = Now();
    FeedUntil(transform, again + 1.5f);
    EXPECT_TRUE(shake->enabled());
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 1);
    // The shake took this frame's one timed action, so the transformation has to wait for the next
    // Perform.
    EXPECT_TRUE(charger->transformations.empty());
    RunFrames(1);
    transform.Perform(*charger, 0, Decimal(500), &charger->voice.bigHa);
    ASSERT_EQ(charger->transformations.size(), 1u);
    EXPECT_EQ(charger->transformations[0].power, Decimal(500));
    EXPECT_EQ(charger->voiceSounds, std::vector<const Voice::Sound*>{&charger->voice.bigHa});
    EXPECT_TRUE(charger->haaaText->isScrollingTextIn);
    // Stopping at 2.9 s gives the shout time to be written out in full, while the last action at 3
    // s is still to come and keeps the effect from being done.
    FeedUntil(transform, again + 2.9f);
    EXPECT_EQ(Shout(), "HYAAA!!!");
    EXPECT_FALSE(transform.IsDone(*charger));
    FeedUntil(transform, again + 3);
    EXPECT_TRUE(transform.IsDone(*charger));
    EXPECT_FALSE(shake->enabled());
    EXPECT_EQ(charger->played.back(), "Power_Up");
    EXPECT_TRUE(charger->haaaText->isScrollingTextAway);
}

}  // namespace
}  // namespace poweruptest
