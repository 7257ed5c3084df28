// The scenery's lighting: the level's ambient light with the auras' glow (and the planet-patrol
// variant), the point lights that dim where they overlap or under a bright ambient light, the
// thunder after a flash, and the dream's burning farm holding its black against the auras.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/CombatScreen.h"
#include "engine/AmbientLight.h"
#include "engine/Light2D.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "fighters/Aura.h"
#include "fighters/Player.h"
#include "tests/support/SceneFixture.h"
#include "world/SceneLighting.h"
#include "world/SpaceDreamController.h"

namespace {

// Compares channel by channel, alpha included, so a light above 1 or a wrong alpha shows up under
// its own name. The tolerance covers the rounding of 8-bit channels turned into floats: 128 / 255
// is about 0.50196.
void ExpectColour(engine::Color actual, engine::Color expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4) << what;
}

class LightsTest : public testsupport::SceneTest {
protected:
    // The time scale is static state that outlives a test, so the fixture puts it back to 1. A
    // destructor does this even when an assertion has ended the test early.
    ~LightsTest() override { engine::Time::SetTimeScale(1); }

    // Each is set up switched off and then switched on, as a placed object comes on.
    ChangeAmbientLight* Changer(engine::Color32 light, float weight) {
        engine::Object* o = Make("Ambient light");
        // Switching off first matters: the light and weight must be in place before the component
        // comes on, since coming on is what applies them. On an active object the changer would
        // start with its defaults.
        o->SetActive(false);
        auto* changer = o->AddComponent<ChangeAmbientLight>();
        changer->light = light;
        changer->auraLightMod = weight;
        o->SetActive(true);
        return changer;
    }
    Aura* MakeAura(const char* name, engine::Color colour) {
        engine::Object* o = Make(name);
        // The same order as in Changer: the aura registers as it comes on, so its light must
        // already be attached and coloured by then.
        o->SetActive(false);
        auto* aura = o->AddComponent<Aura>();
        auto* light = o->AddComponent<engine::Light2D>();
        light->color = colour;
        aura->light = light;
        o->SetActive(true);
        return aura;
    }
    CombatScreen* Combat(int zone) {
        auto* combat = Make("Combat")->AddComponent<CombatScreen>();
        combat->zoneNumber = zone;
        return combat;
    }
};

TEST_F(LightsTest, AurasOnScreenBrightenTheLevelsLightByTheWeightOfTheirMeanColourAndGoOutWithThem) {
    // As floats this is 0.4, 0.2, 0.8 and an alpha of about 0.502. The alpha is deliberately not
    // 1, so the test can tell the base's own alpha from the 1 that is used while an aura is up.
    const engine::Color32 dusk{102, 51, 204, 128};
    const engine::Color base = dusk.ToColor();
    // An aura up before any changer is on is counted when one comes on.
    Aura* red = MakeAura("Red aura", {1, 0, 0, 1});
    RunFrames(1);
    Changer(dusk, 0.5f);
    RunFrames(1);
    EXPECT_EQ(ChangeAmbientLight::ActiveAuraCount(), 1u);
    // The mean of a single aura is its own colour, so red adds 1 * 0.5: 0.4 becomes 0.9 while
    // green and blue stay as they were.
    ExpectColour(engine::AmbientLight::Get(), {base.r + 0.5f, base.g, base.b, 1}, "one red aura");

    Aura* blue = MakeAura("Blue aura", {0, 0.5f, 1, 1});
    RunFrames(1);
    // The mean of (1, 0, 0) and (0, 0.5, 1) is (0.5, 0.25, 0.5), and the weight of 0.5 halves it
    // to (0.25, 0.125, 0.25). Adding the colours up instead of averaging them would give twice
    // that.
    ExpectColour(engine::AmbientLight::Get(), {base.r + 0.25f, base.g + 0.125f, base.b + 0.25f, 1},
                 "the mean of red and blue, alpha 1");
    // The blue aura already registered when it came on, so this call is a duplicate. A second
    // entry would pull the mean towards blue.
    ChangeAmbientLight::OnAuraEnabled(*blue);
    EXPECT_EQ(ChangeAmbientLight::ActiveAuraCount(), 2u) << "a second add of the same aura changes nothing";

    // One aura goes out by its component and the other by its whole object, and both must
    // unregister. No frame runs before the check, so the light has to be put right within these
    // calls.
    red->SetEnabled(false);
    blue->object().SetActive(false);
    ExpectColour(engine::AmbientLight::Get(), base, "both out: the base with its own alpha");
    EXPECT_EQ(ChangeAmbientLight::ActiveAuraCount(), 0u);
}

TEST_F(LightsTest, ASwitchedOffChangerLeavesWhiteAndIgnoresAurasUntilOneComesOnAgain) {
    // 51 / 255 is 0.2, and a weight of 1 adds the aura's colour in full. That is how green reaches
    // 1.2 below, which also shows that the sum is not clamped.
    ChangeAmbientLight* changer = Changer({51, 51, 51, 255}, 1);
    RunFrames(1);
    changer->object().SetActive(false);
    ExpectColour(engine::AmbientLight::Get(), engine::Color::White(), "off: plain white");
    // This aura stays up for the rest of the test. It is counted while no changer is on, so the
    // changer finds it on coming back.
    MakeAura("Aura", {0, 1, 0, 1});
    RunFrames(1);
    ExpectColour(engine::AmbientLight::Get(), engine::Color::White(), "no changer on: the aura changes nothing");
    changer->object().SetActive(true);
    ExpectColour(engine::AmbientLight::Get(), {0.2f, 1.2f, 0.2f, 1}, "on again, with the aura; channels above 1");

    // The next stage's scenery comes on before the last one's goes.
    ChangeAmbientLight* next = Changer({102, 102, 102, 255}, 0);
    // The old changer goes off after the new one has taken charge, so it must not write white over
    // the new light. The new one has weight 0, so the green aura adds nothing and 102 / 255 = 0.4
    // remains.
    changer->object().SetActive(false);
    ExpectColour(engine::AmbientLight::Get(), {0.4f, 0.4f, 0.4f, 1}, "the one no longer in charge leaves the light");
    next->object().SetActive(false);
    ExpectColour(engine::AmbientLight::Get(), engine::Color::White(), "the one in charge leaves white");
}

TEST_F(LightsTest, PlanetPatrolUsesTheAlternateLightAndWeightOnlyWhenTheChangerAsksForThem) {
    // The three cases cover each condition failing alone and then both holding: the alternate
    // needs zone 6 as well as the changer's own switch. With a white aura the normal pair gives
    // 0.2 + 0.5 = 0.7 and the alternate pair 0.6 + 0.25 = 0.85.
    struct Case {
        int zone;
        bool useAlternate;
        engine::Color expected;
    };
    // Light 0.2 grey, weight 0.5; alternate 0.6 grey, weight 0.25; one white aura.
    const Case cases[] = {
        {1, true, {0.7f, 0.7f, 0.7f, 1}},
        {6, false, {0.7f, 0.7f, 0.7f, 1}},
        {6, true, {0.85f, 0.85f, 0.85f, 1}},
    };
    CombatScreen* combat = Combat(1);
    ChangeAmbientLight* changer = Changer({51, 51, 51, 255}, 0.5f);
    changer->alternatePpLight = {153, 153, 153, 255};
    changer->auraLightModPp = 0.25f;
    MakeAura("Aura", engine::Color::White());
    RunFrames(1);
    for (const Case& c : cases) {
        combat->zoneNumber = c.zone;
        changer->useAlternatePpLight = c.useAlternate;
        // The zone and the switch are plain fields, so the light is worked out again by an
        // explicit call after they change. No frame runs between the cases.
        changer->UpdateLight();
        ExpectColour(engine::AmbientLight::Get(), c.expected,
                     "zone " + std::to_string(c.zone) + (c.useAlternate ? " with" : " without") + " the alternate");
    }
}

TEST_F(LightsTest, TheBurningFarmsBlackHoldsAgainstAurasAndItsSavedColourReturnsWhenItGoesOut) {
    Changer({128, 128, 128, 255}, 0.5f);
    auto* dream = Make("Dream")->AddComponent<SpaceDreamController>();
    engine::Object* farm = Make("Farm");
    // The farm starts switched off, so that it comes on through EnableBurningFarm.
    farm->SetActive(false);
    dream->scenery.burningFarm = farm;
    RunFrames(1);
    // No aura is up yet, so this is the changer's plain light, 128 / 255 in each colour channel.
    const engine::Color level = engine::AmbientLight::Get();
    auto* lightning = Make("Lightning")->AddComponent<Lightning>();
    // Disabled so that it does not strike by itself. The test calls SetIntensity directly later
    // on, to see whether a flash gets past the hold.
    lightning->SetEnabled(false);

    // The light from before the burn is handed back to the caller, who must keep it and pass it to
    // DisableBurningFarm. From here to that call the black wins over whatever else would set the
    // ambient light.
    const engine::Color saved = dream->EnableBurningFarm(10);
    ExpectColour(saved, level, "the farm saves the level's light");
    Aura* aura = MakeAura("Aura", {1, 0, 0, 1});
    RunFrames(1);
    ExpectColour(engine::AmbientLight::Get(), engine::Color::Black(), "an aura coming up leaves the black");
    lightning->SetIntensity(0.85f);
    ExpectColour(engine::AmbientLight::Get(), engine::Color::Black(), "so does a lightning flash");
    aura->SetEnabled(false);
    ExpectColour(engine::AmbientLight::Get(), engine::Color::Black(), "and an aura going out");

    // The aura went out during the burn, so the saved colour and the level's current light agree
    // at this point. The next step then shows that ordinary updates get through again: red rises
    // by 1 * 0.5.
    dream->DisableBurningFarm(saved);
    ExpectColour(engine::AmbientLight::Get(), saved, "the saved colour returns");
    aura->SetEnabled(true);
    ExpectColour(engine::AmbientLight::Get(), {level.r + 0.5f, level.g, level.b, 1}, "auras count again");

    // A farm whose controller goes away mid-burn lets go of the light.
    dream->EnableBurningFarm(10);
    // DisableBurningFarm is not called this time, so switching the controller off has to release
    // the hold. The aura going out then makes the changer work the light out again, and it must
    // come back to the plain level.
    dream->object().SetActive(false);
    aura->SetEnabled(false);
    ExpectColour(engine::AmbientLight::Get(), level, "no hold without its holder");
}

// Adds bare lamps to the fixture. These tests set the ambient light directly, without a changer,
// so that its share of the dimming is known exactly.
class DemultiplierTest : public LightsTest {
protected:
    // The demultiplier goes on last, after intensity and range are set, because it dims from the
    // intensity the light started with. A lamp built without it serves as a neighbour that keeps
    // its own brightness.
    engine::Light2D* Lamp(const char* name, engine::Vec3 at, float intensity, bool demultiplied) {
        engine::Object* o = Make(name);
        o->transform().SetPosition(at);
        auto* light = o->AddComponent<engine::Light2D>();
        light->intensity = intensity;
        light->range = 10;
        if (demultiplied) o->AddComponent<LightDemultiplier>();
        return light;
    }
};

TEST_F(DemultiplierTest, AnOverlappingLightTakesAShareOfItsNeighboursIntensityByDistance) {
    // The expected share falls in a straight line from a half at distance 0 to nothing at the
    // range of 10: at 5 the loss is 0.5 * (1 - 5 / 10) = 0.25, which leaves 0.75. At 10 nothing is
    // lost, although two ranges of 10 would still touch there.
    struct Case {
        float distance;
        float kept;
    };
    // Both of range 10, the neighbour of intensity 1 and not dimmed itself.
    const Case cases[] = {{0, 0.5f}, {5, 0.75f}, {10, 1}, {25, 1}};
    engine::AmbientLight::Set(engine::Color::Black());
    for (const Case& c : cases) {
        engine::Light2D* other = Lamp("Other", {100 + c.distance, 0, 0}, 1, false);
        engine::Light2D* own = Lamp("Own", {100, 0, 0}, 1, true);
        RunFrames(2);
        EXPECT_NEAR(own->intensity, c.kept, 1e-5) << "at a distance of " << c.distance;
        EXPECT_FLOAT_EQ(other->intensity, 1) << "a light without a demultiplier keeps its own";
        // The pair must be gone before the next case, or its lights would dim the next lamp too.
        // The extra frame lets the destruction take effect.
        scene.Destroy(&own->object());
        scene.Destroy(&other->object());
        RunFrames(1);
    }
}

TEST_F(DemultiplierTest, TwoDemultipliedLightsDimEachOtherAlikeWhicheverRunsFirst) {
    engine::AmbientLight::Set(engine::Color::Black());
    engine::Light2D* first = Lamp("First", {0, 0, 0}, 1, true);
    engine::Light2D* second = Lamp("Second", {0, 0, 0}, 1, true);
    // Several frames run so that an error which builds up would show. If each light read the
    // other's already dimmed intensity, the result would depend on which ran first and move away
    // from 0.5.
    RunFrames(5);
    EXPECT_NEAR(first->intensity, 0.5f, 1e-5);
    EXPECT_NEAR(second->intensity, 0.5f, 1e-5) << "each counts the other at its start intensity";
}

TEST_F(DemultiplierTest, ABrightAmbientLightDimsALoneLightToAFifthAtMost) {
    // Dimming starts above a mean of 0.3 and runs straight down towards 1: 0.65 is halfway, so 1 -
    // 0.35 / 0.7 = 0.5 is kept. A mean of 1 would leave nothing, but the floor holds it at 0.2,
    // and 2 changes no more.
    struct Case {
        float ambient;
        float kept;
    };
    const Case cases[] = {{0, 1}, {0.3f, 1}, {0.65f, 0.5f}, {1, 0.2f}, {2, 0.2f}};
    // One lamp goes through all the cases, so each result must be taken from the starting 2 and
    // not from the case before. Under a mean of 1 it keeps 2 * 0.2 = 0.4; dimming the previous 1.0
    // again would give 0.2.
    engine::Light2D* lone = Lamp("Lone", {0, 0, 0}, 2, true);
    for (const Case& c : cases) {
        engine::AmbientLight::Set({c.ambient, c.ambient, c.ambient, 1});
        RunFrames(1);
        EXPECT_NEAR(lone->intensity, 2 * c.kept, 1e-5) << "under an ambient mean of " << c.ambient;
    }
}

TEST_F(DemultiplierTest, TheLightListIsSharedAndRefreshedAMinuteApartUnlessADemultiplierComesOn) {
    engine::AmbientLight::Set(engine::Color::Black());
    engine::Light2D* own = Lamp("Own", {0, 0, 0}, 1, true);
    RunFrames(1);
    // The rest of the test counts from this one entry, so a wrong size here ends it at once.
    ASSERT_EQ(LightDemultiplier::lights().size(), 1u);
    engine::Light2D* late = Lamp("Late", {0, 0, 0}, 1, false);
    engine::Object* hidden = Make("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<engine::Light2D>();
    // One second is far short of the minute between refreshes, so the late lamp is in the scene
    // but not yet in the shared list.
    RunSeconds(1);
    EXPECT_FLOAT_EQ(own->intensity, 1) << "a light added since the refresh is not seen yet";
    // Coming on again forces the refresh without waiting. The list then holds this lamp and the
    // late one but not the hidden light, and the late one at distance 0 halves this lamp.
    own->object().SetActive(false);
    own->object().SetActive(true);
    RunFrames(1);
    EXPECT_EQ(LightDemultiplier::lights().size(), 2u) << "enabling forces a refresh; switched-off lights are not found";
    EXPECT_NEAR(own->intensity, 0.5f, 1e-5);
    // No refresh follows the destruction, so the list still has an entry for a light that is gone.
    // Readers of the list must pass over such entries, and the full intensity returns.
    scene.Destroy(&late->object());
    RunFrames(2);
    EXPECT_FLOAT_EQ(own->intensity, 1) << "a destroyed light stays in the list and is skipped";
}

TEST_F(LightsTest, ThunderIsLoudRightAfterTheFlashAndLowAfterALongOne) {
    auto* lightning = Make("Lightning")->AddComponent<Lightning>();
    // Disabled so that no strike of its own runs; the two formulas are called directly.
    lightning->SetEnabled(false);
    lightning->thunderVolume = 0.5f;
    // With a base volume of 0.5 the volume falls from 0.6 to 0.4 over the first half second of
    // delay and then stays there. The pitch falls by 0.15 for each half second of flash, from 1.15
    // at 0.6 down to 0.85 at 1.6, and a flash of 3 goes no lower.
    struct Case {
        float delay, flash, volume, pitch;
    };
    const Case cases[] = {
        {0, 0.6f, 0.6f, 1.15f},
        {0.25f, 1.1f, 0.5f, 1.0f},
        {0.5f, 1.6f, 0.4f, 0.85f},
        {2, 3, 0.4f, 0.85f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(lightning->ThunderVolume(c.delay), c.volume, 1e-5) << "delay " << c.delay;
        EXPECT_NEAR(lightning->ThunderPitch(c.flash), c.pitch, 1e-5) << "flash " << c.flash;
    }
}

TEST_F(LightsTest, AStrikeFlashesFromThePeakDownToTheLevelsLightAndThundersThroughThePlayer) {
    Changer({128, 128, 128, 255}, 0);
    const float level = 128 / 255.0f;
    auto* player = Make("Player")->AddComponent<Player>();
    engine::Random::Seed(7);
    engine::Object* holder = Make("Lightning");
    // The strike begins as the object comes on, so the sound has to be assigned while it is still
    // off.
    holder->SetActive(false);
    auto* lightning = holder->AddComponent<Lightning>();
    lightning->thunderSound = engine::MakeAudioClip("thunder", 10);
    holder->SetActive(true);
    // The peak is the level's light times 1.85: 128 / 255 * 1.85 is about 0.929. It is read before
    // a frame has run, so the strike must set the light while coming on.
    EXPECT_NEAR(engine::AmbientLight::Get().r, level * 1.85f, 1e-4) << "the first strike comes at once, at its peak";
    EXPECT_NEAR(engine::AmbientLight::Get().a, 1.85f, 1e-4) << "alpha too";
    // Long enough for the flash to fade and the thunder to begin, while a clip of 10 seconds is
    // still sounding when the sources are searched.
    RunSeconds(3.2);
    ExpectColour(engine::AmbientLight::Get(), {level, level, level, 1}, "the flash is over");
    bool heard = false;
    for (engine::AudioSource* source : scene.FindComponents<engine::AudioSource>()) {
        for (const auto& sounding : source->Sounding()) heard = heard || sounding.clip == lightning->thunderSound;
    }
    EXPECT_TRUE(heard) << "the thunder plays through the player";
    (void)player;

    // Switched off mid-flash: the level's light at once, and no thunder to come.
    lightning->object().SetActive(false);
    // Coming on again starts a new flash, which is cut off in the same frame. The light must be
    // restored by the switching off itself, since no later frame is run to do it.
    lightning->object().SetActive(true);
    lightning->object().SetActive(false);
    ExpectColour(engine::AmbientLight::Get(), {level, level, level, 1}, "switched off mid-flash");
}

TEST_F(LightsTest, WithoutAPlayerTheFlashComesAndTheThunderIsSkipped) {
    auto* lightning = Make("Lightning")->AddComponent<Lightning>();
    lightning->thunderSound = engine::MakeAudioClip("thunder", 3);
    // The strike runs its course with nobody to play the sound. It must neither create an audio
    // source of its own nor log an error.
    RunSeconds(3);
    EXPECT_TRUE(scene.FindComponents<engine::AudioSource>().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

TEST_F(LightsTest, LightningNeverTouchesTheAmbientLightInPlanetPatrol) {
    Combat(6);
    // Three different channels, none of them white, so that scaling the light or resetting it
    // would both show.
    engine::AmbientLight::Set({0.3f, 0.2f, 0.1f, 1});
    auto* lightning = Make("Lightning")->AddComponent<Lightning>();
    RunFrames(3);
    ExpectColour(engine::AmbientLight::Get(), {0.3f, 0.2f, 0.1f, 1}, "in the patrol zone");
    // Switching off normally puts the level's light back, so this path needs the same patrol check
    // as the flash.
    lightning->object().SetActive(false);
    ExpectColour(engine::AmbientLight::Get(), {0.3f, 0.2f, 0.1f, 1}, "and when switched off there");
}

}  // namespace
