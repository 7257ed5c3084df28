/*
 * Controls the scene's ambient light and the dimming of single lights, both through one per-scene
 * state. The ambient colour is the current changer's base plus a share of the burning auras' mean
 * colour, recomputed on aura events and when a changer is enabled; a component may hold the light,
 * which suspends this. Lightning has that normal level restored and brightens it for each frame of
 * a flash. Separately, each demultiplier lowers its own light according to nearby lights from a
 * shared cache and the ambient level.
 */
#include "world/SceneLighting.h"

#include <algorithm>
#include <limits>

#include "combat/CombatScreen.h"
#include "engine/AmbientLight.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneLocal.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Aura.h"
#include "fighters/Player.h"
#include "world/SceneryRandom.h"

namespace {

bool InPlanetPatrol() {
    return CombatScreen::instance && CombatScreen::instance->IsZone(CombatScreen::Zone::PLANET_PATROL);
}

// What the lighting keeps for the whole scene: the auras burning, the changer last enabled, a hold
// on the ambient light, and the demultipliers' shared list of lights.
struct LightingState {
    bool listening = false;
    std::vector<engine::Ref<Aura>> activeAuras;
    // Not cleared when the changer is disabled, so users must check that it is still active, as
    // ForceUpdate does.
    engine::Ref<ChangeAmbientLight> currentInstance;
    engine::Ref<engine::Component> holder;
    double lastLightCacheTime = 0;
    std::vector<engine::Ref<engine::Light2D>> lights;
};

LightingState& Lighting() {
    static engine::SceneLocal<LightingState> state;
    return state.Get();
}

// The auras' events are the scene's: the first changer of a scene starts listening to them.
void EnsureListening() {
    LightingState& state = Lighting();
    // Awake and OnEnable of each changer come through here; without the flag every aura event
    // would be handled several times.
    if (state.listening) return;
    state.listening = true;
    Aura::onAuraEnabled.Add([](Aura& aura) { ChangeAmbientLight::OnAuraEnabled(aura); });
    Aura::onAuraDisabled.Add([](Aura& aura) { ChangeAmbientLight::OnAuraDisabled(aura); });
}

void AddAura(Aura& aura) {
    std::vector<engine::Ref<Aura>>& auras = Lighting().activeAuras;
    std::erase_if(auras, [](const engine::Ref<Aura>& a) { return !a; });
    // An aura can arrive both by its event and by the search in OnEnable. Listed twice, it would
    // count double in the mean colour.
    if (std::none_of(auras.begin(), auras.end(), [&](const engine::Ref<Aura>& a) { return a.get() == &aura; })) {
        auras.emplace_back(&aura);
    }
}

}  // namespace

// ===== ChangeAmbientLight ==========================================================================

void ChangeAmbientLight::OnAuraEnabled(Aura& aura) {
    AddAura(aura);
    ForceUpdate();
}

void ChangeAmbientLight::OnAuraDisabled(Aura& aura) {
    std::erase_if(Lighting().activeAuras, [&](const engine::Ref<Aura>& a) { return !a || a.get() == &aura; });
    ForceUpdate();
}

// Does nothing while the current changer is disabled or gone; the ambient light then keeps its
// colour.
void ChangeAmbientLight::ForceUpdate() {
    ChangeAmbientLight* current = currentInstance();
    if (current && current->isActiveAndEnabled()) current->UpdateLight();
}

ChangeAmbientLight* ChangeAmbientLight::currentInstance() { return Lighting().currentInstance.get(); }

std::size_t ChangeAmbientLight::ActiveAuraCount() {
    std::vector<engine::Ref<Aura>>& auras = Lighting().activeAuras;
    std::erase_if(auras, [](const engine::Ref<Aura>& a) { return !a; });
    return auras.size();
}

// While the hold lasts, UpdateLight returns early, so aura changes do not alter this colour. A
// later call replaces the earlier holder, since there is one slot.
void ChangeAmbientLight::HoldAmbientLight(engine::Color colour, engine::Component& holder) {
    Lighting().holder = engine::Ref<engine::Component>(&holder);
    engine::AmbientLight::Set(colour);
}

// Only ends the hold: the held colour stays until something calls UpdateLight, for instance
// through ForceUpdate.
void ChangeAmbientLight::ReleaseAmbientLight() { Lighting().holder = {}; }

// A holder that is destroyed or disabled loses its hold by itself, without a call to
// ReleaseAmbientLight.
bool ChangeAmbientLight::IsAmbientLightHeld() {
    engine::Component* holder = Lighting().holder.get();
    return holder && holder->isActiveAndEnabled();
}

bool ChangeAmbientLight::UsesPlanetPatrolLight() const { return useAlternatePpLight && InPlanetPatrol(); }

void ChangeAmbientLight::UpdateLight() {
    if (IsAmbientLightHeld()) return;
    const bool patrol = UsesPlanetPatrolLight();
    const engine::Color base = (patrol ? alternatePpLight : light).ToColor();
    std::vector<engine::Color> colours;
    for (const engine::Ref<Aura>& aura : Lighting().activeAuras) {
        if (!aura) continue;
        // An aura without a light of its own casts white.
        colours.push_back(aura->light ? aura->light->color : engine::Color::White());
    }
    if (colours.empty()) {
        engine::AmbientLight::Set(base);
        return;
    }
    // The auras are averaged, not summed, so ten of one colour light the scene no more than one
    // does. With base red 0.4, weight 0.5 and two auras of red 1 and 0, the mean is 0.5 and the
    // result 0.65.
    engine::Color mean{0, 0, 0, 1};
    for (const engine::Color& c : colours) {
        mean.r += c.r;
        mean.g += c.g;
        mean.b += c.b;
    }
    const float count = static_cast<float>(colours.size());
    const float weight = patrol ? auraLightModPp : auraLightMod;
    engine::AmbientLight::Set(
        {base.r + weight * mean.r / count, base.g + weight * mean.g / count, base.b + weight * mean.b / count, 1});
}

void ChangeAmbientLight::Awake() { EnsureListening(); }

void ChangeAmbientLight::OnEnable() {
    EnsureListening();
    // Auras that came up before anyone listened are counted too.
    for (Aura* aura : scene().FindComponents<Aura>()) {
        if (aura->enabled()) AddAura(*aura);
    }
    // The changer enabled last takes charge; this must be set before the old one's OnDisable
    // compares itself with it.
    Lighting().currentInstance = engine::Ref<ChangeAmbientLight>(this);
    UpdateLight();
}

void ChangeAmbientLight::OnDisable() {
    // Only the changer in charge puts the light back to white: the scenery of the stage before,
    // going after the next one's came on, leaves the new light alone.
    if (currentInstance() != this || IsAmbientLightHeld()) return;
    engine::AmbientLight::Set(engine::Color::White());
}

engine::Component* ChangeAmbientLight::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<ChangeAmbientLight>();
    copy->light = light;
    copy->useAlternatePpLight = useAlternatePpLight;
    copy->alternatePpLight = alternatePpLight;
    copy->auraLightMod = auraLightMod;
    copy->auraLightModPp = auraLightModPp;
    return copy;
}

// ===== LightDemultiplier ===========================================================================

void LightDemultiplier::UpdateLightCache(bool force) {
    LightingState& state = Lighting();
    const double now = engine::Time::realtimeSinceStartup();
    // All demultipliers call this every frame, but the scene is searched at most once per
    // LIGHT_CACHE_SECONDS unless forced. The interval runs on real time, so it also passes while
    // game time stands still.
    if (!force && now - state.lastLightCacheTime < LIGHT_CACHE_SECONDS) return;
    state.lastLightCacheTime = now;
    state.lights.clear();
    if (engine::Scene* scene = engine::Scene::Current()) {
        for (engine::Light2D* found : engine::Light2D::FindAllActive(*scene)) state.lights.emplace_back(found);
    }
}

double LightDemultiplier::lastLightCacheTime() { return Lighting().lastLightCacheTime; }

const std::vector<engine::Ref<engine::Light2D>>& LightDemultiplier::lights() { return Lighting().lights; }

float LightDemultiplier::GetApproximateAmbientIntensity() {
    const engine::Color ambient = engine::AmbientLight::Get();
    return (ambient.r + ambient.g + ambient.b) / 3;
}

float LightDemultiplier::UndimmedIntensity(const engine::Light2D& other) {
    for (LightDemultiplier* demultiplier : other.object().GetComponents<LightDemultiplier>()) {
        // Another demultiplier's light counts with its starting intensity. Using the dimmed value
        // would make two neighbours react to each other's dimming and the result depend on update
        // order. Before Start has run startIntensity is not yet captured, hence the started_
        // check.
        if (demultiplier->started_ && demultiplier->light.get() == &other) return demultiplier->startIntensity;
    }
    return other.intensity;
}

void LightDemultiplier::Start() {
    if (!light) light = engine::Ref<engine::Light2D>(GetComponent<engine::Light2D>());
    // Update works from this value each frame instead of from the current intensity, so the
    // dimming does not build up.
    if (engine::Light2D* own = light.get()) startIntensity = own->intensity;
    started_ = true;
}

void LightDemultiplier::OnEnable() { UpdateLightCache(true); }

void LightDemultiplier::Update() {
    UpdateLightCache(false);
    engine::Light2D* own = light.get();
    if (!own) return;
    float intensity = startIntensity;
    const engine::Vec3 here = transform().position();
    for (const engine::Ref<engine::Light2D>& entry : lights()) {
        const engine::Light2D* other = entry.get();
        if (!other || other == own) continue;
        const float d = engine::Vec3::Distance(here, other->transform().position());
        // The reach is the mean of both ranges, and the loss grows linearly as the lights
        // approach. Ranges 10 and 6 give a reach of 8; at distance 2 a neighbour of intensity 1
        // takes (8 - 2) / 8 * 0.5 = 0.375.
        const float reach = (other->range + own->range) / 2;
        if (reach > 0 && d < reach) intensity -= (reach - d) / reach * UndimmedIntensity(*other) * 0.5f;
    }
    const float ambient = GetApproximateAmbientIntensity();
    if (ambient > AMBIENT_DIM_START) {
        // The share rises from 0 at AMBIENT_DIM_START towards 1 at full ambient, capped at
        // MAX_AMBIENT_DIM, and is taken from what the neighbours left over.
        const float f = std::min((ambient - AMBIENT_DIM_START) / (1 - AMBIENT_DIM_START), MAX_AMBIENT_DIM);
        intensity -= f * intensity;
    }
    // Several close neighbours can together take more than the light has.
    own->intensity = std::max(intensity, 0.0f);
}

engine::Component* LightDemultiplier::CopyTo(engine::Object& target) const {
    // The copy finds the light on its own object when it starts.
    return target.AddComponent<LightDemultiplier>();
}

// ===== Lightning ===================================================================================

float Lightning::ThunderVolume(float delay) const {
    // Thunder that follows at once plays at 1.2 times the set volume, falling to 0.8 times at a
    // delay of 0.5 s and staying there; 0.25 s gives the set volume itself.
    return thunderVolume * (1.2f + (0.8f - 1.2f) * std::clamp(2 * delay, 0.0f, 1.0f));
}

float Lightning::ThunderPitch(float flashDuration) const {
    // Longer flashes sound deeper: up to 0.6 s gives the highest pitch, 1.1 s the middle, 1.6 s
    // and more the lowest.
    return maxThunderPitch + (minThunderPitch - maxThunderPitch) * std::clamp(flashDuration - 0.6f, 0.0f, 1.0f);
}

void Lightning::SetIntensity(float currentIntensity) {
    if (InPlanetPatrol() || ChangeAmbientLight::IsAmbientLightHeld()) return;
    // The unflashed level has to be restored before scaling, or the factors of successive frames
    // would multiply up. White is the level where no active changer sets another. A level of 0.4
    // with intensity 1.5 becomes 0.4 * 2.5 = 1.0, and intensity 0 gives the plain level back.
    engine::AmbientLight::Set(engine::Color::White());
    ChangeAmbientLight::ForceUpdate();
    const engine::Color level = engine::AmbientLight::Get();
    const float k = 1 + currentIntensity;
    engine::AmbientLight::Set({level.r * k, level.g * k, level.b * k, level.a * k});
}

void Lightning::OnEnable() { StartRoutine(StrikeLoop()); }

// Takes back the brightening of a flash that was cut off midway.
void Lightning::OnDisable() { SetIntensity(0); }

engine::Routine Lightning::StrikeLoop() {
    while (isActiveAndEnabled()) {
        if (SceneryChance(Scenery::LIGHTNING, DOUBLE_STRIKE_CHANCE)) {
            co_await DoStrike(0.6f, 0);
            co_await engine::Seconds(0.25);
            co_await DoStrike(2.2f, 0.5f);
        } else {
            // Two separate statements fix the order of the draws; as arguments of one call, C++
            // would leave open which comes first.
            const float flash = SceneryRandom(Scenery::LIGHTNING).Range(0.6f, 2.1f);
            const float delay = SceneryRandom(Scenery::LIGHTNING).Range(0.0f, 0.5f);
            co_await DoStrike(flash, delay);
        }
        co_await engine::Seconds(SceneryRandom(Scenery::LIGHTNING).Range(minCooldown, maxCooldown));
    }
}

engine::Routine Lightning::DoStrike(float flashDuration, float thunderDelay) {
    // Runs beside the flash, so the thunder's delay does not hold up the fading.
    engine::RoutineHandle thunder = StartRoutine(DoPlayThunder(flashDuration, thunderDelay));
    float t = 0;
    while (t < flashDuration) {
        // Fades linearly from the peak: 0.5 s into a 2 s flash, three quarters of it remain.
        SetIntensity(peakFlashIntensity * (1 - std::clamp(t / flashDuration, 0.0f, 1.0f)));
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    SetIntensity(0);
    // The strike ends only when the thunder routine has too, so a delay longer than the flash
    // still falls before the next cooldown.
    co_await thunder;
}

engine::Routine Lightning::DoPlayThunder(float flashDuration, float thunderDelay) {
    if (thunderDelay > 0) co_await engine::Seconds(thunderDelay);
    // A scene without a player hears no thunder.
    if (Player* player = Player::instance) {
        player->PlaySound(thunderSound, ThunderVolume(thunderDelay), ThunderPitch(flashDuration));
    }
}

engine::Component* Lightning::CopyTo(engine::Object& target) const {
    auto* copy = target.AddComponent<Lightning>();
    copy->thunderSound = thunderSound;
    copy->thunderVolume = thunderVolume;
    copy->peakFlashIntensity = peakFlashIntensity;
    copy->minCooldown = minCooldown;
    copy->maxCooldown = maxCooldown;
    copy->minThunderPitch = minThunderPitch;
    copy->maxThunderPitch = maxThunderPitch;
    return copy;
}
