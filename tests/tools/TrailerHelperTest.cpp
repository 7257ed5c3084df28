// The trailer helper on a small scene: its outfit changes, the switches that act every frame, the
// beats' slides and the word timeline.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Color32.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "fighters/Hair.h"
#include "fighters/Player.h"
#include "kit/Jukebox.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TestFighterWorld.h"
#include "tools/TrailerHelper.h"

namespace {

using Outfit = TrailerHelper::OutfitChange;

class TrailerHelperTest : public testsupport::SceneTest {
protected:
    // Builds a player with one tagged body sprite, which the outfit test recolours through
    // player->Sprite, and a helper that shares its object with an audio source. The body stands
    // ready before the Player component is added, and one frame runs before a test begins.
    TrailerHelperTest() {
        engine::Object* p = Make("Player");
        engine::Object* body = Make("Sprite", &p->transform());
        body->SetTag(Paperdoll::BODY_PART_TAG);
        body->AddComponent<engine::SpriteRenderer>();
        player = p->AddComponent<Player>();
        engine::Object* tools = Make("Tools");
        tools->AddComponent<engine::AudioSource>();
        trailer = tools->AddComponent<TrailerHelper>();
        RunFrames(1);
    }

    // Runs frames until the game clock has moved on by at least seconds.
    void RunGameSeconds(double seconds) {
        // The end is set on the game clock, so this must not be called at time scale zero: the
        // clock would stand still and the loop would not end.
        const double until = engine::Time::time() + seconds;
        while (engine::Time::time() < until) RunFrames(1);
    }

    testsupport::TestFighterWorld world;
    Player* player = nullptr;
    TrailerHelper* trailer = nullptr;
};

// Sets each outfit on a player with known looks and lets one frame apply it. An empty field in a
// case means that the outfit leaves that look alone, so the test checks what stays as well as what
// changes.
TEST_F(TrailerHelperTest, EachOutfitTakesEverythingOffAndSetsItsSkinUnderwearAndHair) {
    struct Case {
        Outfit outfit;
        std::optional<engine::Color32> skin;  // none: unchanged
        std::optional<int> undies;
        std::optional<std::string> hair;
        std::optional<engine::Color32> hairColour;
    };
    const std::vector<Case> cases = {
        {Outfit::ONE, {}, {}, {}, {}},
        {Outfit::FOUR, {}, {}, {}, {}},
        {Outfit::TWO, engine::Color32{103, 82, 63, 255}, 2, "Elegant", engine::Color32{35, 35, 35, 255}},
        {Outfit::THREE, engine::Color32{140, 102, 46, 255}, 0, "Flarecrest", engine::Color32{80, 35, 35, 255}},
        {Outfit::FIVE, engine::Color32{173, 137, 63, 255}, 2, "LongFull", engine::Color32{147, 226, 146, 255}},
        {Outfit::SIX, engine::Color32{195, 161, 106, 255}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        // The looks set here differ from those the outfits bring: underwear 1 against 0 or 2,
        // Mohawk against the two other styles and LongFull, 5 slots against 10. A change that did
        // not happen therefore shows, and so does one that should not have.
        const engine::Color skinBefore{0.5f, 0.4f, 0.3f, 1};
        player->Sprite->color = skinBefore;
        player->SetUndies(1);
        player->SetHair(Hair::Generate("Mohawk"));
        player->maxEquipped = 5;
        trailer->outfitChange = c.outfit;
        RunFrames(1);
        const std::string name = std::to_string(static_cast<int>(c.outfit));
        // The request is cleared once applied, so one setting changes the outfit once.
        EXPECT_EQ(trailer->outfitChange, Outfit::NO_CHANGE) << name;
        EXPECT_EQ(player->maxEquipped, 10) << name;
        EXPECT_TRUE(player->equipped.empty()) << name;
        if (c.skin) {
            // The sprite holds its colour as floats, so it is turned into bytes before the
            // comparison. An untouched colour can be compared as it is.
            EXPECT_EQ(engine::Color32::FromColor(player->Sprite->color), *c.skin) << name;
        } else {
            EXPECT_EQ(player->Sprite->color, skinBefore) << name;
        }
        // Where the case names no underwear, the 1 set above must still be there.
        EXPECT_EQ(player->underwearType, c.undies.value_or(1)) << name;
        ASSERT_TRUE(player->hair) << name;
        EXPECT_EQ(player->hair->hairName, c.hair.value_or("Mohawk")) << name;
        if (c.hairColour) {
            EXPECT_EQ(player->hair->GetColor(), *c.hairColour) << name;
        }
    }
}

TEST_F(TrailerHelperTest, MusicOffStopsASongTheNextFrameAndTheSmallLaughAloneNeverDoes) {
    auto* jukebox = Make("Jukebox")->AddComponent<Jukebox>();
    // The clip lasts 30 seconds, far longer than this test plays it, so silence means that it was
    // stopped and not that it ran out.
    jukebox->touchMeSweetly = engine::MakeAudioClip("touchMeSweetly", 30.0f);
    RunFrames(1);
    jukebox->Play(Jukebox::Song::TOUCH_ME_SWEETLY);
    RunFrames(2);
    // Makes sure the song really plays first; without this the check for silence would prove
    // nothing.
    ASSERT_TRUE(jukebox->source->isPlaying());
    trailer->StartRoutine(trailer->DoSmallReruvizuLaugh());
    RunGameSeconds(1);
    EXPECT_TRUE(jukebox->source->isPlaying()) << "the small laugh leaves the music alone";
    trailer->enableMusic = false;
    RunFrames(1);
    EXPECT_FALSE(jukebox->source->isPlaying());
    // The song is started afresh while the switch is off, which shows that the switch works on
    // every frame and not just when it is turned.
    jukebox->Play(Jukebox::Song::TOUCH_ME_SWEETLY);
    RunFrames(2);
    EXPECT_FALSE(jukebox->source->isPlaying()) << "while off, every song is stopped";
}

// There is no jukebox in this scene. The helper has to pass over the music and still go on to
// switch the player off.
TEST_F(TrailerHelperTest, WithoutAJukeboxTheMusicSwitchesDoNothing) {
    trailer->enableMusic = false;
    trailer->killAnnoyingStuff = true;
    RunFrames(2);
    EXPECT_FALSE(player->object().activeSelf()) << "the player is still put away";
}

TEST_F(TrailerHelperTest, TheCloseupSlidesToJustShortOfItsEndAndStandsStillAtTimeScaleZero) {
    engine::Object* closeup = Make("Closeup");
    closeup->transform().SetPosition({5, 7, 2});
    trailer->rerUvizuCloseup = closeup->AddComponent<engine::SpriteRenderer>();
    trailer->reruvizuStartX = 100;
    trailer->reruvizuEndX = 200;
    // Time stands still before the beat is asked for, so the slide starts but cannot move.
    engine::Time::SetTimeScale(0);
    trailer->doReruvizuCloseup = true;
    // Counts frames here, because waiting for game time would not end at time scale zero.
    RunFrames(30);
    // The flag falls as soon as the beat is taken up, even though the slide has not moved.
    EXPECT_FALSE(trailer->doReruvizuCloseup);
    EXPECT_EQ(closeup->transform().position().x, 100) << "no game time, no slide";
    engine::Time::SetTimeScale(1);
    RunGameSeconds(0.6);
    const float midway = closeup->transform().position().x;
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 200);
    // With the 0.6 seconds before, more than 2 seconds of game time have passed, and the slide is
    // over.
    RunGameSeconds(1.5);
    const engine::Vec3 end = closeup->transform().position();
    EXPECT_LT(end.x, 200) << "it stops just short of its end";
    EXPECT_GT(end.x, 195);
    // The slide moves x alone; height and depth keep the 7 and 2 they had.
    EXPECT_EQ(end.y, 7);
    EXPECT_EQ(end.z, 2);
}

TEST_F(TrailerHelperTest, TheWordsComeOnTheBeatAndGoInTwoGroups) {
    std::vector<engine::Text*> words;
    // Goes over the addresses of the helper's own fields, so each new text can be put into its
    // field and also kept in the order of the sentence.
    for (engine::Ref<engine::Text>* field : {&trailer->you, &trailer->had, &trailer->many, &trailer->llamas,
                                             &trailer->he, &trailer->burned, &trailer->them, &trailer->down}) {
        engine::Object* o = Make("Word");
        auto* text = o->AddComponent<engine::Text>();
        // The words start hidden, so a 1 in the string below means that the beat showed that word.
        o->SetActive(false);
        *field = text;
        words.push_back(text);
    }
    engine::Object* small = Make("Small");
    trailer->rerUvizuSmall = small->AddComponent<engine::SpriteRenderer>();
    host.SetFrameStep(0.05);
    trailer->doFarmBackground = true;
    RunFrames(1);
    EXPECT_EQ(small->transform().localScale().x, -1) << "the small figure is mirrored during the beat";
    // Writes one character for each word, so "11100000" means the first three are showing.
    const auto shown = [&] {
        std::string out;
        for (engine::Text* t : words) out += t->object().activeSelf() ? '1' : '0';
        return out;
    };
    // Seconds from the start, and the words shown just after.
    const std::vector<std::pair<double, std::string>> timeline = {
        {1.7, "00000000"}, {1.9, "10000000"}, {2.5, "11000000"}, {3.1, "11100000"}, {3.7, "11110000"},
        {4.7, "11110000"}, {4.9, "00000000"}, {6.7, "00001000"}, {7.3, "00001100"}, {7.9, "00001110"},
        {8.5, "00001111"}, {9.5, "00001111"}, {9.7, "00000000"},
    };
    // The beat began within the frame just run, so its start lies one step of 0.05 s before the
    // present time.
    const double start = engine::Time::time() - 0.05;
    for (const auto& [at, expected] : timeline) {
        while (engine::Time::time() < start + at) RunFrames(1);
        // The checks stand 0.1 s to either side of a change: nothing at 1.7 and the first word at
        // 1.9, then a word each 0.6 s. The first four go together between 4.7 and 4.9, the last
        // four between 9.5 and 9.7.
        EXPECT_EQ(shown(), expected) << "at " << at << " s";
    }
    // The figure faces the usual way again once the words are gone.
    EXPECT_EQ(small->transform().localScale().x, 1);
}

}  // namespace
