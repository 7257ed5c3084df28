// The living scenery draws from streams of its own: a beach or a stormy field running its
// backdrop leaves the game's one random sequence, which the fights draw from, where it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "tests/support/SceneFixture.h"
#include "world/Beach.h"
#include "world/PoorDeveloper.h"
#include "world/SceneLighting.h"
#include "world/SpaceDreamQZBR.h"

namespace {

class SceneryRandomTest : public testsupport::SceneTest {};

// Builds one piece at a time, lets it run for a long while and then looks at the next number of
// the shared sequence. A piece that takes even one number from it fails under its own name.
TEST_F(SceneryRandomTest, EachPieceOfSceneryLeavesTheGamesRandomSequenceAlone) {
    using Build = std::function<void(engine::Object&)>;
    const struct {
        const char* piece;
        Build build;
    } cases[] = {
        {"lightning",
         [](engine::Object& o) {
             // The sound is set while the object is still off, because the first strike comes as
             // soon as it is switched on.
             o.AddComponent<Lightning>()->thunderSound = engine::MakeAudioClip("thunder", 3);
         }},
        {"tide", [](engine::Object& o) { o.AddComponent<BeachTideController>(); }},
        {"clouds",
         [](engine::Object& o) {
             auto* clouds = o.AddComponent<CloudSpawner>();
             clouds->cloudSprites = {engine::MakeSprite("cloud 1"), engine::MakeSprite("cloud 2")};
             clouds->maxY = 20;
             // Short pauses make the spawner choose many times within the run, so a stray draw
             // would have many chances to show.
             clouds->maxPause = 4;
         }},
        {"gulls",
         [](engine::Object& o) {
             o.AddComponent<SeagullSounds>()->seagull = {engine::MakeAudioClip("gull 1", 1),
                                                         engine::MakeAudioClip("gull 2", 1)};
         }},
        {"the head's twitch",
         [](engine::Object& o) {
             auto* head = o.AddComponent<SpaceDreamQZBR>();
             // The builders capture nothing, so they reach the scene through the object they are
             // given. The renderers must be in place before the head is switched on.
             head->idle = o.scene().CreateObject("Idle", &o.transform())->AddComponent<engine::SpriteRenderer>();
             head->talk = o.scene().CreateObject("Talk", &o.transform())->AddComponent<engine::SpriteRenderer>();
             head->twitch = o.scene().CreateObject("Twitch", &o.transform())->AddComponent<engine::SpriteRenderer>();
         }},
        {"the cat",
         [](engine::Object& o) {
             auto* cat = o.AddComponent<Vurozod>();
             cat->stand = o.scene().CreateObject("Stand", &o.transform());
             cat->walk = o.scene().CreateObject("Walk", &o.transform());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        // Seeded before the piece is built, so draws made while it is being set up or switched on
        // are caught as well as those made while it runs.
        engine::Random::Seed(99);
        engine::Object* o = Make(c.piece);
        o->SetActive(false);
        c.build(*o);
        o->SetActive(true);
        RunSeconds(200);
        // This should be the first number after seed 99. Seeding again and drawing once gives that
        // number for comparison; had the piece drawn once, this would be the second number of the
        // sequence instead. Drawing here moves the sequence itself, which is why each case seeds
        // afresh.
        const std::uint64_t next = engine::Random::Next();
        engine::Random::Seed(99);
        EXPECT_EQ(engine::Random::Next(), next) << "the game's sequence did not move";
        // The piece is removed before the next one starts, so a failure there cannot come from
        // this one still running.
        scene.Destroy(o);
        RunFrames(1);
    }
}

}  // namespace
