// The living scenery as the built scene places it: each stage's copy of its scenery lights the
// scene with its own ambient light (the planet patrol's violet on the plains), the caves' lanterns
// dim where they share their glow, lightning strikes over the tomato fields, and the beach's copy
// works its own water, clouds and gulls.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "combat/CombatScreen.h"
#include "engine/AmbientLight.h"
#include "engine/Light2D.h"
#include "engine/Object.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsRecorder.h"
#include "platform/DataFolder.h"
#include "scene/SceneBuilder.h"
#include "tests/scene/BuiltSceneFixture.h"
#include "tests/support/SceneFixture.h"
#include "world/Beach.h"
#include "world/SceneLighting.h"

namespace {

// Sets up one stage at a time in the built scene and reads what its scenery did, first to the
// ambient light that the whole scene shares and then to the children of the stage's own object.
// Since that light is shared, a reading belongs to the stage set up last, so the light checks
// follow directly on the StageOf call they are about. The constructor's single frame lets the
// scene wake before the first stage is set up.
class SceneryScene : public testsupport::BuiltSceneTest {
protected:
    SceneryScene() {
        RunFrames(1);
    }
    engine::Object& StageOf(CombatScreen::LevelType type, int zone) { return *SetUpStage(type, zone, 0, 1); }
};

TEST_F(SceneryScene, EachStagesSceneryLightsTheSceneAndCarriesItsLivingBackdrop) {
    using Type = CombatScreen::LevelType;
    struct Case {
        Type type;
        int zone;
        engine::Color32 light;
    };
    const Case cases[] = {
        {Type::BEACH_TOWN, 2, {255, 248, 235, 255}},
        {Type::CAVES, 5, {70, 65, 80, 255}},
        {Type::PLAINS, 6, {200, 170, 235, 255}},
        {Type::SNOWY_PLAINS, 3, {230, 238, 255, 255}},
    };
    for (const Case& c : cases) {
        engine::Object& level = StageOf(c.type, c.zone);
        const engine::Color expected = c.light.ToColor();
        // The table holds bytes and the ambient light holds floats, hence the conversion and the
        // tolerance. One byte step is about 0.0039, so 1e-4 still tells neighbouring values apart.
        EXPECT_NEAR(engine::AmbientLight::Get().r, expected.r, 1e-4) << level.name();
        EXPECT_NEAR(engine::AmbientLight::Get().b, expected.b, 1e-4) << level.name();
        // The light in charge must hang under this very copy of the stage. A matching colour alone
        // would not show which copy had set it.
        EXPECT_EQ(ChangeAmbientLight::currentInstance()->transform().parent(), &level.transform()) << level.name();
    }

    // Set up again, because the loop ended on another stage.
    engine::Object& caves = StageOf(Type::CAVES, 5);
    engine::Light2D* shared = caves.transform().Find("Lantern 2")->object().GetComponent<engine::Light2D>();
    engine::Light2D* alone = caves.transform().Find("Lantern 1")->object().GetComponent<engine::Light2D>();
    EXPECT_LT(shared->intensity, alone->intensity) << "lanterns close together share their glow";
    EXPECT_FLOAT_EQ(alone->intensity, 1.2f) << "a lone lantern in the dark cave keeps its own";

    engine::Object& beach = StageOf(Type::BEACH_TOWN, 2);
    engine::Object& sea = beach.transform().Find("Sea")->object();
    auto* tide = sea.GetComponent<BeachTideController>();
    ASSERT_NE(tide, nullptr);
    ASSERT_TRUE(tide->surface);
    // Compares parents by address, so a surface still pointing into another copy of the beach
    // would fail.
    EXPECT_EQ(tide->surface->transform().parent(), &sea.transform()) << "the copy works its own water";
    EXPECT_EQ(tide->seaweeds.size(), 3u);
    EXPECT_FALSE(beach.transform().Find("Cloud spawner")->children().empty()) << "the first cloud is out";
    EXPECT_NE(beach.transform().Find("Seagulls")->object().GetComponent<SeagullSounds>(), nullptr);

    engine::Object& fields = StageOf(Type::TOMATO_FIELDS, 4);
    EXPECT_TRUE(fields.transform().Find("Lightning")->object().GetComponent<Lightning>()->isActiveAndEnabled());
    // The test runs no frames of its own after the setup, so the flash must already be lit. The
    // limit is about 0.745 on the light's scale of 0 to 1.
    EXPECT_GT(engine::AmbientLight::Get().r, 190 / 255.0f) << "the first strike flashes at once";
}

}  // namespace
