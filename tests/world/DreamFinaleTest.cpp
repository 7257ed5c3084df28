// The dream's end: the white fade and flash, the front head's flight, the check-in that the waking
// retries until it works, and the transformation that ends in the stage the server names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Player.h"
#include "kit/AlertMessage.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"
#include "shell/Speak.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "tests/world/HallFixture.h"
#include "world/SpaceDreamController.h"
#include "world/StoryResume.h"

namespace {

using Color = engine::Color;

engine::Object* MakeSpeechBubble(engine::Scene& s, engine::Transform* parent) {
    engine::Object* root = s.CreateObject("Speech bubble", parent);
    auto* speak = root->AddComponent<Speak>();
    speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
    speak->audioSource = root->AddComponent<engine::AudioSource>();
    speak->text = s.CreateObject("Text", &root->transform())->AddComponent<engine::Text>();
    return root;
}

// Runs the routine and notes when it has ended.
engine::Routine Track(engine::Routine routine, bool* done) {
    co_await std::move(routine);
    *done = true;
}

// The game's reload, answered by the test: while failing, every call fails at once (as a declined
// one does); each call's game time is noted.
class ScriptedResume : public StoryResume {
public:
    ScriptedResume() { current = this; }
    ~ScriptedResume() override { current = nullptr; }
    void ResumeGame(std::function<void()> loaded, std::function<void()> failed) override {
        times.push_back(engine::Time::time());
        if (failing) {
            if (failed) failed();
        } else if (loaded) {
            loaded();
        }
    }
    bool failing = true;
    std::vector<double> times;
};

// A combat screen whose stage set-up the test only counts.
class CountingCombat : public CombatScreen {
public:
    void SetUpStage() override { ++setUps; }
    int setUps = 0;
};

class DreamFinaleTest : public halltest::HallTest {
protected:
    DreamFinaleTest() {
        Texts("intro", {{"14_PLAYER", "ash"}, {"15_PLAYER", "He BURNED them"}, {"WAKE_UP", "Wake up."}});
        Make("Game")->AddComponent<Game>();
        alert = MakeAlert<AlertMessage>();
        combat = Make("Combat")->AddComponent<CountingCombat>();
        // The report cycle and its server stay out: the test answers the advance itself.
        combat->SetEnabled(false);
        combat->combatSpawnPoint = engine::Ref<engine::Object>(Make("Spawn"));
        combat->combatSpawnPoint->transform().SetPosition({-40, 111, 0});
        dream = Make("Level")->AddComponent<SpaceDreamController>();
        engine::Object* flash = Make("White flash");
        flash->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
        flash->SetActive(false);
        SpaceDreamFinale::Pieces pieces;
        pieces.whiteFlash = engine::Ref<engine::Object>(flash);
        dream->finale().SetPieces(pieces);
        engine::Object* noise = Make("Static");
        dream->scenery.staticAudio = engine::Ref<engine::AudioSource>(noise->AddComponent<engine::AudioSource>());
        noise->SetActive(false);
        player->transform().SetPosition({300, 111, 0});
        RunFrames(1);
        combat->zoneNumber = 0;
    }

    Color FlashColour() const { return dream->finale().pieces().whiteFlash->GetComponent<engine::Image>()->color; }

    ScriptedResume resume;
    AlertMessage* alert = nullptr;
    CountingCombat* combat = nullptr;
    SpaceDreamController* dream = nullptr;
};

TEST_F(DreamFinaleTest, TheFadeBlendsOnEightBitChannelsAndEndsExactlyOnItsColour) {
    struct Case {
        Color from, to;
        float t;
        Color expected;
    };
    const Case cases[] = {
        {{1, 1, 1, 0}, {1, 1, 1, 1}, 0, {1, 1, 1, 0}},
        {{1, 1, 1, 0}, {1, 1, 1, 1}, 0.5f, Color::FromBytes(255, 255, 255, 127)},  // 127.5 cut to 127
        {{1, 1, 1, 1}, {1, 1, 1, 0}, 0.3f, Color::FromBytes(255, 255, 255, 178)},  // 255 - 76.5
        {{0, 0.5f, 2, 0}, {1, 0, -1, 1}, 1.5f, Color::FromBytes(255, 0, 0, 255)},  // clamped both ways
    };
    for (const Case& c : cases) {
        const Color got = SpaceDreamController::FlashFadeColour(c.from, c.to, c.t);
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.t;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.t;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.t;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.t;
    }

    // A fade shorter than one frame still ends on its colour itself, not on its 8-bit blend.
    const Color to{0.3f, 0.6f, 0.9f, 0.7f};
    dream->finale().pieces().whiteFlash->SetActive(true);
    dream->StartRoutine(dream->DoFlashFade(0.001f, {1, 1, 1, 0}, to));
    RunFrames(3);
    EXPECT_EQ(FlashColour().r, to.r);
    EXPECT_EQ(FlashColour().g, to.g);
    EXPECT_EQ(FlashColour().b, to.b);
    EXPECT_EQ(FlashColour().a, to.a);
}

TEST_F(DreamFinaleTest, AWhiteFlashRunsItsActionAtFullWhiteAndLeavesTheWhiteAndTheStaticOff) {
    int peaks = 0;
    float alphaAtPeak = -1;
    bool staticOnAtPeak = false;
    dream->StartRoutine(dream->DoWhiteFlash([&] {
        ++peaks;
        alphaAtPeak = FlashColour().a;
        staticOnAtPeak = dream->scenery.staticAudio->object().activeSelf();
    }));
    RunFrames(1);
    EXPECT_TRUE(dream->finale().pieces().whiteFlash->activeSelf());
    RunSeconds(0.4);
    EXPECT_EQ(peaks, 1);
    EXPECT_EQ(alphaAtPeak, 1);
    EXPECT_TRUE(staticOnAtPeak);
    EXPECT_FALSE(dream->finale().pieces().whiteFlash->activeSelf());
    EXPECT_FALSE(dream->scenery.staticAudio->object().activeSelf());
    EXPECT_EQ(FlashColour().a, 0);
}

TEST_F(DreamFinaleTest, AFailedOrDeclinedCheckInIsRetriedFromHalfASecondDoublingToEight) {
    const std::pair<float, float> delays[] = {{0, 0.5f}, {0.5f, 1}, {1, 2}, {2, 4}, {4, 8}, {8, 8}};
    for (const auto& [last, next] : delays) EXPECT_EQ(SpaceDreamController::NextResumeRetryDelay(last), next) << last;

    int done = 0;
    const double start = engine::Time::time();
    dream->ResumeGame([&] { ++done; });
    RunSeconds(24);
    // Tries at 0, 0.5, 1.5, 3.5, 7.5, 15.5 and 23.5 s.
    const double expected[] = {0, 0.5, 1.5, 3.5, 7.5, 15.5, 23.5};
    ASSERT_EQ(resume.times.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_NEAR(resume.times[i] - start, expected[i], 0.05) << "try " << i + 1;
    }
    EXPECT_EQ(done, 0);
    resume.failing = false;
    RunSeconds(8.1);
    EXPECT_EQ(done, 1) << "the next try after 8 s works";
    RunSeconds(20);
    EXPECT_EQ(resume.times.size(), std::size(expected) + 1) << "and nothing tries again";
}

TEST_F(DreamFinaleTest, TheWakingAdvancesThenChecksInUntilItWorksAlertingEverySevenSecondsMeanwhile) {
    player->basePowerLevel = engine::Decimal(3);
    player->powerLevel = engine::Decimal(8000000);
    bool ended = false;
    dream->StartRoutine(Track(dream->DoTransformation(), &ended));

    // Through the poses, the glow, the shout and the white: the stage is finished on the server.
    double waited = 0;
    while (!combat->waitingToAdvance && waited < 30) {
        RunSeconds(0.5);
        waited += 0.5;
    }
    ASSERT_TRUE(combat->waitingToAdvance) << "the waking asks for the next stage";
    EXPECT_EQ(FlashColour().a, 1) << "behind the white";
    EXPECT_TRUE(resume.times.empty()) << "no check-in before the advance";
    RunSeconds(3);
    EXPECT_TRUE(resume.times.empty()) << "the check-in waits for the advance";

    // The server moves the player on; the check-in fails for 40 s.
    combat->waitingToAdvance = false;
    combat->zoneNumber = 1;
    RunSeconds(29);
    EXPECT_TRUE(dream->shared.allowResumeGameOverridePlayerData);
    EXPECT_EQ(dream->finale().resumeAlertsShown(), 4);
    EXPECT_EQ(alert->message->text, SpaceDreamController::RESUME_ALERT);
    RunSeconds(11);
    EXPECT_EQ(dream->finale().resumeAlertsShown(), 5);
    EXPECT_EQ(alert->message->text, SpaceDreamController::RESUME_ALERT_STRONG) << "the fifth alert is the stronger";
    EXPECT_EQ(combat->setUps, 0);
    EXPECT_FALSE(ended);

    // Once a try works the alert goes by itself and the player wakes at his own power.
    resume.failing = false;
    RunSeconds(8.5);
    EXPECT_FALSE(alert->IsOpen());
    EXPECT_EQ(player->powerLevel, engine::Decimal(3));
    waited = 0;
    while (!ended && waited < 30) {
        RunSeconds(0.5);
        waited += 0.5;
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(combat->setUps, 1) << "the stage the server named is built";
    EXPECT_FLOAT_EQ(player->transform().position().x, -40) << "at the stage's start";
    EXPECT_TRUE(dream->shared.enableStatsPanel);
}

// The player's second line starts the transformation as its word is typed; a line without the
// word (a translation that lost it) lets it go on once the line has ended, so the dream never stalls.
TEST_F(DreamFinaleTest, TheTransformationGoesOnAtTheLinesWordOrOnceALineWithoutItHasEnded) {
    Make("Prefabs")->AddComponent<Prefabs>()->speak = MakeSpeechBubble;
    double backArchAfter[2] = {0, 0};
    const char* lines[2] = {"He BURNED them all", "He burnt them all"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i]);
        Texts("intro", {{"14_PLAYER", "ash"}, {"15_PLAYER", lines[i]}, {"WAKE_UP", "Wake up."}});
        player->Play(Animation::IDLE);
        SpaceDreamController* d = Make("Level")->AddComponent<SpaceDreamController>();
        RunFrames(1);
        d->StartRoutine(d->DoTransformation());
        const double start = engine::Time::time();
        while (player->intendedAnimation != Animation::BACKARCH && engine::Time::time() - start < 60) RunFrames(1);
        ASSERT_EQ(player->intendedAnimation, Animation::BACKARCH) << "the transformation went on";
        backArchAfter[i] = engine::Time::time() - start;
        scene.Destroy(&d->object());
        RunFrames(1);
    }
    // The word comes 3 letters into the line; the line without it ends 6 s after its last letter.
    EXPECT_GT(backArchAfter[1] - backArchAfter[0], 5);
}

TEST_F(DreamFinaleTest, TheFrontHeadSoarsLeftAsItsSoaringSpriteForThreeSecondsAndGoes) {
    engine::Object* head = Make("Front head");
    head->transform().SetPosition({100, 150, 0});
    auto* sprite = head->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite("Front head grin");
    SpaceDreamLessons::Pieces lessonPieces;
    lessonPieces.frontFacingQzbr = engine::Ref<engine::SpriteRenderer>(sprite);
    dream->lessons().SetPieces(lessonPieces);
    SpaceDreamFinale::Pieces pieces = dream->finale().pieces();
    pieces.qzbrSoarSprite = engine::MakeSprite("Front head soaring");
    dream->finale().SetPieces(pieces);
    const engine::Ref<engine::Object> alive(head);
    dream->StartRoutine(dream->SoarFakeQZBRAway());
    RunFrames(1);
    EXPECT_EQ(sprite->sprite, dream->finale().pieces().qzbrSoarSprite);
    RunSeconds(2);
    ASSERT_TRUE(alive);
    EXPECT_NEAR(head->transform().position().x, 100 - 120 * 2, 3) << "120 units a second to the left";
    EXPECT_FLOAT_EQ(head->transform().position().y, 150);
    RunSeconds(1.2);
    EXPECT_FALSE(alive) << "gone after 3 s";
}

}  // namespace
