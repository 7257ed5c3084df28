// What an enemy answers of itself to the moves and the player, and how it takes a sucker punch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Enemy.h"
#include "engine/Audio.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "shell/FlashAllSprites.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "tests/support/SceneFixture.h"

namespace {

// Stands one enemy up in a small scene and checks how it answers questions about itself, a sucker
// punch and its own death. The constructor wires a block-break sound and a hand-built speech
// bubble into the prefabs, and the helpers later find both by searching the scene. The timed tests
// run one frame first, then advance the clock in steps and look again at the enemy, the sounds and
// the bubbles.
class EnemyTest : public testsupport::SceneTest {
protected:
    EnemyTest() {
        prefabs = Make("Prefabs")->AddComponent<Prefabs>();
        // The clip lasts 0.2 s, so it is over well before the second punch at 0.5 s, and a sound
        // heard then would be a new one.
        prefabs->blockBreakSound = engine::MakeAudioClip("blockBreak", 0.2f);
        prefabs->speak = [](engine::Scene& s, engine::Transform* parent) {
            engine::Object* root = s.CreateObject("Speech bubble", parent);
            auto* speak = root->AddComponent<Speak>();
            speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
            speak->audioSource = root->AddComponent<engine::AudioSource>();
            speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
            return root;
        };
        engine::Object* o = Make("Enemy");
        o->transform().SetPosition({20, 0, 0});
        enemy = o->AddComponent<Enemy>();
        o->AddComponent<engine::AudioSource>();
        Make("Sprite", &o->transform())->AddComponent<engine::SpriteRenderer>();
    }
    static float Now() { return static_cast<float>(engine::Time::time()); }
    // The block-break sounds playing anywhere, by volume.
    std::vector<float> BlockBreakSounds() const {
        std::vector<float> volumes;
        for (const engine::AudioSource* source : scene.FindComponents<engine::AudioSource>()) {
            for (const auto& s : source->Sounding()) {
                // Matched by clip, so other sounds do not count. One entry per sound lets a test
                // check number and volume in a single comparison.
                if (s.clip == prefabs->blockBreakSound) volumes.push_back(s.volume);
            }
        }
        return volumes;
    }
    std::vector<Speak*> Bubbles() const { return scene.FindComponents<Speak>(); }

    Prefabs* prefabs = nullptr;
    Enemy* enemy = nullptr;
};

TEST_F(EnemyTest, ABossThatHasMetThePlayerPursuesHimAndTheMastersMovesAreItsOwnFields) {
    // All four pairings of the two flags: neither one alone is enough for a pursuit.
    const struct {
        bool boss, engaged, pursuing;
    } rows[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& r : rows) {
        enemy->isBoss = r.boss;
        enemy->hasEngagedCombat = r.engaged;
        const Character& fighter = *enemy;
        EXPECT_EQ(fighter.IsPursuingPlayer(), r.pursuing) << r.boss << r.engaged;
        EXPECT_EQ(fighter.IsBoss(), r.boss);
    }
    const Character& fighter = *enemy;
    EXPECT_FALSE(fighter.HasUnlimitedShadowKick());
    EXPECT_FALSE(fighter.HasUnlimitedThousandFang());
    enemy->unlimitedShadowKick = true;
    EXPECT_TRUE(fighter.HasUnlimitedShadowKick());
    EXPECT_FALSE(fighter.HasUnlimitedThousandFang()) << "each move on its own";
    enemy->enemyType = Enemy::Type::MASTER_FANG;
    EXPECT_TRUE(fighter.IsEnemyOfType(Enemy::Type::MASTER_FANG));
    EXPECT_FALSE(fighter.IsEnemyOfType(Enemy::Type::MASTER_SHADOW));
}

TEST_F(EnemyTest, ASuckerPunchFlashesStunsAndSoundsOnceAndTheEnemySwearsAMomentLater) {
    RunFrames(1);
    Character& fighter = *enemy;
    // Kept from before the first punch, because the second one, half a second later, must leave
    // the end of the stun at this time plus 1.5 s.
    const float punchedAt = Now();
    fighter.DoSuckerPunched();
    EXPECT_TRUE(enemy->suckerPunched);
    const auto* flash = enemy->GetComponent<FlashAllSprites>();
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->flashDuration, 0.1f);
    EXPECT_FLOAT_EQ(enemy->stopHurtinTime, punchedAt + 1.5f);
    EXPECT_EQ(BlockBreakSounds(), std::vector<float>{0.3f});

    // A second punch changes nothing.
    RunSeconds(0.5);
    fighter.DoSuckerPunched();
    EXPECT_FLOAT_EQ(enemy->stopHurtinTime, punchedAt + 1.5f);
    // The 0.1 s flash has removed itself by now, so finding none means the second punch added
    // none.
    EXPECT_EQ(enemy->GetComponent<FlashAllSprites>(), nullptr) << "no new flash";
    EXPECT_TRUE(BlockBreakSounds().empty()) << "the one sound is over";

    // This reaches 1.4 s after the first punch and the next step 1.6 s, which brackets the end of
    // the 1.5 s stun.
    RunSeconds(0.9);
    EXPECT_TRUE(Bubbles().empty()) << "not yet";
    RunSeconds(0.2);
    const std::vector<Speak*> bubbles = Bubbles();
    ASSERT_EQ(bubbles.size(), 1u) << "one line, however often punched";
    EXPECT_EQ(bubbles[0]->source(), static_cast<Speaker*>(enemy));
    // Lifted above where a bubble beside it would sit.
    EXPECT_GE(bubbles[0]->transform().position().y, Speak::SPEAKER_OFFSET.y + Enemy::SUCKER_PUNCHED_BUBBLE_LIFT);
    // The text is read a second after the bubble was found and must then hold the whole line.
    RunSeconds(1);
    EXPECT_EQ(Bubbles()[0]->text->text, Enemy::SUCKER_PUNCHED_LINE);
}

TEST_F(EnemyTest, AnEnemyThatDiesBeforeItsLineSaysNothing) {
    RunFrames(1);
    enemy->DoSuckerPunched();
    enemy->TakeAbsoluteDamage(nullptr, 500);
    ASSERT_TRUE(enemy->isDead);
    // Two seconds is past the 1.6 s by which a living enemy has spoken.
    RunSeconds(2);
    EXPECT_TRUE(Bubbles().empty());
}

}  // namespace
