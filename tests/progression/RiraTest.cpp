// The companion against a scripted server: its states walked by zone entries and presses, the
// frame rate through the malfunction and after an early stop, the flag sent once more after a
// failure, the meditation comments, and the eyes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "progression/Rira.h"
#include "shell/Game.h"
#include "shell/Interactive.h"
#include "shell/Speak.h"
#include "shell/TriggerZone.h"
#include "tests/server/ServerCallsFixture.h"
#include "tests/support/ServerRecordFixtures.h"

namespace {

using testsupport::ScriptedBackend;
using testsupport::Wire;
using State = Rira::RiraState;

// Drives one companion frame by frame and reads back its state, press labels, bubble text, sprite
// and the global frame rate. The player is jumped between two positions to make zone entries,
// while Talk, Upgrade and UpdateRiraState are called directly in place of presses and earlier
// scenes. Order matters: player flags go in before MakeRira, and the answer to AddFlag is scripted
// before the talk that sends it. After that only RunFrames or RunSeconds moves things on, so each
// check follows enough frames for its effect to show.
constexpr float RIRA_X = 0;
// Far more than the 40-wide trigger and the 4-wide player body can bridge, so a player standing
// here is outside the zone.
constexpr float AWAY_X = 300;

class RiraTest : public testsupport::ServerCallsTest {
protected:
    RiraTest() {
        player->object().SetLayer(engine::LayerMask::NameToLayer("Player"));
        auto* body = player->object().AddComponent<engine::BoxCollider2D>();
        // Kinematic, because the tests place the player by setting its position and no force or
        // gravity may move it between frames.
        body->bodyType = engine::Collider2D::BodyType::KINEMATIC;
        body->size = {4, 4};
        player->transform().SetPosition({AWAY_X, 0, 0});
        game = Make("Game")->AddComponent<Game>();
        // The malfunction switches this object off, and the tests check that it is on again
        // afterwards.
        game->mainUICanvas = Make("Main UI");
    }

    // The companion as the hub builds it, with its bubbles, started on the next frame.
    void MakeRira() {
        engine::Object* o = Make("Rira");
        o->transform().SetPosition({RIRA_X, 0, 0});
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->size = {40, 80};
        box->isTrigger = true;
        o->AddComponent<TriggerZone>();
        rira = o->AddComponent<Rira>();
        o->AddComponent<Interactive>();
        rira->riraSprite = o->AddComponent<engine::SpriteRenderer>();
        // Each look is a separate sprite, so the eye test can tell by comparison which index was
        // chosen.
        for (int i = 0; i < 4; ++i) rira->baseSprites[i] = engine::MakeSprite("look " + std::to_string(i));
        rira->cuteSprite = engine::MakeSprite("cute");
        rira->screamSprite = engine::MakeSprite("scream");
        rira->talkAnim = Make("Talking", &o->transform());
        rira->sparksHolder = Make("Sparks", &o->transform());
        rira->sparksHolder->SetActive(false);
        rira->speakStandard = Bubble(o, "Standard");
        rira->speakTopLeft = Bubble(o, "Top left");
        rira->speakBottomRight = Bubble(o, "Bottom right");
        rira->speakTopRight = Bubble(o, "Top right");
        rira->droningSound = Make("Droning", &o->transform())->AddComponent<engine::AudioSource>();
        rira->riraUpgradePanel = Make("Upgrade panel");
        rira->riraUpgradePanel->SetActive(false);
        // After these frames the starting state is settled: a player who already has MET_RIRA
        // gives NORMAL at once. A test that needs that flag must insert it before calling
        // MakeRira.
        RunFrames(2);
    }
    // Builds a complete bubble as a child of the companion and leaves it switched off, so nothing
    // shows before the first line. The scene holds the objects; the returned pointer is only for
    // wiring and reading.
    Speak* Bubble(engine::Object* parent, const std::string& name) {
        engine::Object* root = Make(name, &parent->transform());
        auto* speak = root->AddComponent<Speak>();
        speak->bubbleSpriteRenderer = root->AddComponent<engine::SpriteRenderer>();
        speak->audioSource = root->AddComponent<engine::AudioSource>();
        speak->text = Make("Text", &root->transform())->AddComponent<engine::Text>();
        root->SetActive(false);
        return speak;
    }

    // Jumps the player into the zone, then gives the physics and the companion two frames to
    // react. Only a change from outside to inside counts as an entry, so a second one needs Leave
    // in between.
    void Enter() {
        player->transform().SetPosition({RIRA_X, 0, 0});
        RunFrames(2);
    }
    void Leave() {
        player->transform().SetPosition({AWAY_X, 0, 0});
        RunFrames(2);
    }
    // Runs until the companion is quiet again (at most a minute).
    void RunUntilQuiet() {
        for (int frame = 0; frame < 60 * 60 && rira->IsBusy(); ++frame) RunFrames(1);
        // A fatal assertion inside a helper ends the helper, not the calling test, so the checks
        // after the call still run when the minute runs out.
        ASSERT_FALSE(rira->IsBusy());
    }
    // The frame rates seen, each new one once, while the malfunction runs.
    std::vector<int> FrameRatesDuringMalfunction() {
        // Starting with the current rate keeps back() valid and puts the rate before the
        // malfunction into the result. Repeats are folded: 60, 60, 13, 13, 4, 60 becomes 60, 13,
        // 4, 60. Sampling is once per frame, so a rate set and replaced within one frame is not
        // seen.
        std::vector<int> seen{engine::Display::targetFrameRate()};
        rira->Talk();
        for (int frame = 0; frame < 60 * 60 && rira->IsBusy(); ++frame) {
            RunFrames(1);
            if (engine::Display::targetFrameRate() != seen.back()) seen.push_back(engine::Display::targetFrameRate());
        }
        return seen;
    }
    // Counts over every call the backend has recorded in this test, not since the last check, so
    // expected values are running totals.
    int Calls(const std::string& name) const {
        int n = 0;
        for (const auto& call : backend->functionCalls()) n += call.request.functionName == name;
        return n;
    }
    // Reads the standard bubble only. Its text outlasts the talk, which is why the tests can ask
    // for the last line after the companion is quiet.
    std::string Said() const { return rira->speakStandard->text->text; }
    static ScriptedBackend::Outcome FlagStored() {
        return ScriptedBackend::Reply(Wire({{"data", testsupport::PlayerJson()}, {"nextRelicCost", 10.0}}));
    }

    Game* game = nullptr;
    Rira* rira = nullptr;
};

TEST_F(RiraTest, OnlyTheSecondWalkPastMakesItMurmurAndThePressesWalkItsStates) {
    MakeRira();
    struct Step {
        const char* what;
        State state;
        const char* a;
        const char* b;
    };
    EXPECT_EQ(rira->riraState, State::NOT_MET);
    EXPECT_EQ(rira->interactive->ALabel, "");
    EXPECT_EQ(rira->interactive->BLabel, "");

    Enter();
    RunUntilQuiet();
    EXPECT_EQ(rira->riraState, State::NOT_MET) << "the first walk past does nothing";
    Leave();
    Enter();
    EXPECT_TRUE(rira->IsBusy()) << "the second walk past starts the murmur";
    EXPECT_FALSE(rira->interactive->enabled()) << "no press while it talks";
    RunUntilQuiet();
    EXPECT_EQ(Said(), "Hmmmmmmm...");
    Leave();
    Enter();
    EXPECT_FALSE(rira->IsBusy()) << "a third walk past does nothing more";

    // Scripted ahead of the loop because its first Talk runs the malfunction, and that is what
    // sends the flag.
    backend->Answer("AddFlag", FlagStored());
    // Each row is what holds before the next press. Talk leads from SAID_HMMMM to
    // EXPLODEDED_REINTRODUCE and from there to NORMAL, where the A label is empty and the B label
    // offers the upgrades.
    const Step steps[] = {
        {"after the murmur", State::SAID_HMMMM, "Talk???", ""},
        {"after the malfunction", State::EXPLODEDED_REINTRODUCE, "...", ""},
        {"after the introduction", State::NORMAL, "", "Upgrade RIRA"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(rira->riraState, step.state);
        EXPECT_EQ(rira->interactive->ALabel, step.a);
        EXPECT_EQ(rira->interactive->BLabel, step.b);
        EXPECT_TRUE(rira->interactive->enabled());
        // NORMAL ends the walk; one more Talk would disturb the introduction's last line, which is
        // checked below.
        if (step.state == State::NORMAL) break;
        rira->Talk();
        RunUntilQuiet();
    }
    EXPECT_EQ(Said(), "Anyway, it's nice to finally meet SOMEONE. And you're just SO cute! ^_^");
    ASSERT_EQ(Calls("AddFlag"), 1);
    // The flag travels as the integer value of the enum, so the request is compared with the cast
    // value.
    EXPECT_EQ(Params(0).at("flag").get<int>(), static_cast<int>(Player::Flag::MET_RIRA));

    rira->Upgrade();
    EXPECT_TRUE(rira->riraUpgradePanel->activeSelf());
}

TEST_F(RiraTest, AMetCompanionOffersItsUpgradesAtOnce) {
    // Must precede MakeRira, since the companion picks its state while starting.
    player->flags.insert(Player::Flag::MET_RIRA);
    MakeRira();
    EXPECT_EQ(rira->riraState, State::NORMAL);
    EXPECT_EQ(rira->interactive->ALabel, "");
    EXPECT_EQ(rira->interactive->BLabel, "Upgrade RIRA");
    Enter();
    Leave();
    // Two entries are needed: an unmet companion is silent on the first as well, so only the
    // second one proves that the murmur is gone.
    Enter();
    EXPECT_FALSE(rira->IsBusy()) << "no murmur and no introduction";
}

TEST_F(RiraTest, TheMalfunctionDropsTheFrameRateAtItsWordsAndGivesEverythingBack) {
    MakeRira();
    // Jumps straight to the state after the murmur, which saves the two walks past.
    rira->UpdateRiraState(State::SAID_HMMMM);
    backend->Answer("AddFlag", FlagStored());
    const int before = engine::Display::targetFrameRate();
    // Fatal, because the expected list below begins and ends with 60 and would mean nothing from
    // another starting rate.
    ASSERT_EQ(before, 60);
    const std::vector<int> rates = FrameRatesDuringMalfunction();
    // Comparing the whole list checks the order as well: the stutter comes first, then the lower
    // broken rate, then the old rate, with nothing in between.
    EXPECT_EQ(rates, (std::vector<int>{60, Rira::STUTTER_FRAME_RATE, Rira::BROKEN_FRAME_RATE, 60}));
    EXPECT_EQ(rira->riraState, State::EXPLODEDED_REINTRODUCE);
    EXPECT_FALSE(player->IsPaused());
    EXPECT_TRUE(game->mainUICanvas->activeSelf());
    EXPECT_FALSE(rira->dying);
    EXPECT_FALSE(rira->sparksHolder->activeSelf());
    EXPECT_FLOAT_EQ(rira->transform().position().x, RIRA_X) << "wheeled away and back";
    // Gives the flag's request time to reach the backend before it is counted.
    RunFrames(2);
    EXPECT_EQ(Calls("AddFlag"), 1);
}

TEST_F(RiraTest, AMalfunctionStoppedEarlyGivesBackTheFrameRatePlayerAndUi) {
    MakeRira();
    rira->UpdateRiraState(State::SAID_HMMMM);
    struct Case {
        const char* what;
        // True destroys the object, false only switches it off. Both must give everything back, as
        // a destroyed companion has no later frame in which to do it.
        bool destroy;
        // Stop once this frame rate is set, or (0) once the companion screams.
        int stopAt;
    };
    for (const Case c : {Case{"switched off at frame rate 13", false, Rira::STUTTER_FRAME_RATE},
                         Case{"switched off at frame rate 4", false, Rira::BROKEN_FRAME_RATE},
                         Case{"switched off while it screams", false, 0},
                         Case{"destroyed at frame rate 4", true, Rira::BROKEN_FRAME_RATE}}) {
        SCOPED_TRACE(c.what);
        // Builds a new companion if the case before destroyed the old one, so the rows can stand
        // in any order.
        if (!rira) MakeRira();
        rira->UpdateRiraState(State::SAID_HMMMM);
        rira->Talk();
        for (int frame = 0; frame < 60 * 60; ++frame) {
            RunFrames(1);
            // With stopAt 13 the loop ends on the first frame seen at that rate; with 0 there is
            // no rate to wait for, so dying decides.
            if (c.stopAt != 0 ? engine::Display::targetFrameRate() == c.stopAt : rira->dying) break;
        }
        // Proves that the stop falls in the middle of the malfunction. If the loop had simply run
        // out, the checks after the stop would pass without testing anything.
        ASSERT_TRUE(player->IsPaused());
        ASSERT_FALSE(game->mainUICanvas->activeSelf());
        if (c.destroy) {
            scene.Destroy(&rira->object());
            // The object is gone after Destroy, so the pointer is cleared; null also tells the
            // rest of the loop to skip the checks on a living companion.
            rira = nullptr;
        } else {
            rira->object().SetActive(false);
        }
        RunFrames(1);
        EXPECT_EQ(engine::Display::targetFrameRate(), 60);
        EXPECT_FALSE(player->IsPaused());
        EXPECT_TRUE(game->mainUICanvas->activeSelf());
        // A malfunction cut short stores no meeting. The count covers all cases so far, so a flag
        // sent by an earlier one would show here too.
        EXPECT_EQ(Calls("AddFlag"), 0);
        if (!rira) continue;
        // Switching it on again must not resume the broken talk: it waits in SAID_HMMMM for a new
        // press.
        rira->object().SetActive(true);
        RunFrames(1);
        EXPECT_EQ(rira->riraState, State::SAID_HMMMM) << "it can be talked to again";
        EXPECT_FALSE(rira->dying);
        EXPECT_TRUE(rira->interactive->enabled());
    }
}

TEST_F(RiraTest, AFailedFlagIsSentOnceMoreThreeSecondsLaterAndThenLeftUnset) {
    MakeRira();
    rira->UpdateRiraState(State::SAID_HMMMM);
    backend->Answer("AddFlag", ScriptedBackend::ScriptFailure("down"));
    rira->Talk();
    RunUntilQuiet();
    RunFrames(2);
    EXPECT_EQ(Calls("AddFlag"), 1);
    EXPECT_EQ(rira->riraState, State::EXPLODEDED_REINTRODUCE) << "the meeting goes on";
    // Brackets the delay: about 2.4 seconds after the first count there is still one call, and
    // after 3.4 seconds there are two.
    RunSeconds(2.4);
    EXPECT_EQ(Calls("AddFlag"), 1);
    RunSeconds(1);
    EXPECT_EQ(Calls("AddFlag"), 2);
    // Long enough for a third attempt to show, if there were one.
    RunSeconds(30);
    EXPECT_EQ(Calls("AddFlag"), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "MET_RIRA could not be stored"));
}

TEST_F(RiraTest, EachMeditationCountWithALineIsCommentedOnTheNextWalkPast) {
    player->flags.insert(Player::Flag::MET_RIRA);
    MakeRira();
    struct Case {
        int meditations;
        const char* line;  // nullptr: nothing is said
        bool cute;
    };
    // The counts cover a plain line, a cute one, a count without a line, and a long line at a high
    // count.
    const Case cases[] = {
        {1, "Wow! Fancy seeing you here! :D", false},
        {4, "I know it's lonely being everywhen, but I'm glad we've got each other! ^_^", true},
        {19, nullptr, false},
        {250, "It's almost hard to believe You and Other You are the same person. They're really... angry :/ and "
              "powerful.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meditations);
        // The count is the difference between the two fields, so prestigesOld is added to get
        // exactly the number in the row.
        player->prestiges = player->prestigesOld + c.meditations;
        // Without this, the row for 19, where nothing is said, would still read the line left by
        // the row for 4.
        rira->speakStandard->text->text.clear();
        Enter();
        EXPECT_EQ(rira->IsBusy(), c.line != nullptr);
        RunFrames(1);
        EXPECT_EQ(rira->riraSprite->sprite == rira->cuteSprite, c.cute);
        RunUntilQuiet();
        EXPECT_EQ(Said(), c.line ? c.line : "");
        // The count is remembered even when it has no line: after the row for 19 this is 19,
        // although the companion stayed silent.
        EXPECT_EQ(rira->lastPlayerMeditations, c.meditations);
        Leave();
        Enter();
        EXPECT_FALSE(rira->IsBusy()) << "each count is commented on once";
        Leave();
    }
}

TEST_F(RiraTest, ALineThatComesWhileItTalksIsSaidNextAndInTurn) {
    player->flags.insert(Player::Flag::MET_RIRA);
    MakeRira();
    // An upgrade's line, a meditation comment on the way in, then a late purchase's line.
    rira->TalkAfterUpgradePurchased("First upgrade.");
    RunFrames(2);
    player->prestiges = player->prestigesOld + 1;
    Enter();
    // Arrives while earlier lines are still being said, so it has to wait behind both.
    rira->TalkAfterUpgradePurchased("Second upgrade. ^_^");
    std::vector<std::string> said;
    bool cuteOnSecond = false;
    for (int frame = 0; frame < 60 * 90; ++frame) {
        RunFrames(1);
        const std::string& text = Said();
        // Text grows while a line is written out, so a longer text replaces the last entry, while
        // a different one that is no longer starts a new entry. After "First upgrade." with 14
        // characters, "W" is pushed and "Wo" then replaces it. Empty text between lines is passed
        // over.
        if (said.empty() || (text.size() <= said.back().size() && text != said.back() && !text.empty())) said.push_back(text);
        else if (!text.empty()) said.back() = text;
        // The rfind at position 0 is a starts-with test, so the cute sprite counts only while the
        // second upgrade's line is in the bubble.
        if (text.rfind("Second", 0) == 0 && rira->riraSprite->sprite == rira->cuteSprite) cuteOnSecond = true;
        // Quiet alone is not enough: a short gap between two lines must not end the loop before
        // the third has been seen.
        if (!rira->IsBusy() && said.size() >= 3) break;
    }
    EXPECT_EQ(said, (std::vector<std::string>{"First upgrade.", "Wow! Fancy seeing you here! :D", "Second upgrade. ^_^"}));
    EXPECT_TRUE(cuteOnSecond) << "a cute line is cute when it is said";
    EXPECT_FALSE(rira->IsBusy());
}

TEST_F(RiraTest, TheEyesFollowThePlayer) {
    MakeRira();
    struct Case {
        float playerX;
        int look;
    };
    // The cases sit on both sides of each border: below -30 is look 0, from -30 to below 0 look 1,
    // from 0 to below 30 look 2, and from 30 on look 3. A border belongs to the look on its right.
    for (const Case c : {Case{-31, 0}, Case{-30, 1}, Case{-1, 1}, Case{0, 2}, Case{29, 2}, Case{30, 3}, Case{200, 3}}) {
        SCOPED_TRACE(c.playerX);
        // The height of 200 keeps the player above the 80-high trigger, so passing over x 0 causes
        // no zone entry and no talk.
        player->transform().SetPosition({RIRA_X + c.playerX, 200, 0});
        RunFrames(1);
        EXPECT_EQ(rira->riraSprite->sprite, rira->baseSprites[c.look]);
    }
    rira->TalkAfterUpgradePurchased("Ooh, that tickles! ^_^");
    RunFrames(1);
    // A cute line takes precedence over the eyes while it is said.
    EXPECT_EQ(rira->riraSprite->sprite, rira->cuteSprite);
    RunSeconds(4.1);
    // The player still stands at 200 from the last case, so the eyes return to look 3.
    EXPECT_EQ(rira->riraSprite->sprite, rira->baseSprites[3]);
}

}  // namespace
