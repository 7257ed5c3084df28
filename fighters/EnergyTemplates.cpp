/*
 * Builds the object trees of the energy attacks and of the fighters' hit, wound and shout effects
 * in code. Each public method returns a template: a function that makes a fresh object tree when
 * it is instantiated, paired with a name. Nothing is created when the template itself is made, so
 * values a template needs later are captured by copy. Beams and blasts share one builder each and
 * differ only in the arguments. Fill stores the templates in the registry, and has to run before
 * code such as Explosion::SpawnSmall asks the registry for one.
 */
#include "fighters/EnergyTemplates.h"

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/AssetCatalog.h"
#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "fighters/EnergyBeam.h"
#include "fighters/EnergyBlast.h"
#include "fighters/EnergyWaveCharge.h"
#include "fighters/Explosion.h"
#include "shell/FadeOut.h"
#include "shell/Prefabs.h"
#include "shell/Rise.h"
#include "shell/TriggerZone.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::SpriteRenderer;
using engine::Transform;

// A piece with its outline child; the outline draws under the core.
SpriteRenderer* Piece(Scene& scene, Object* parent, const char* name) {
    // The outline hangs under the piece, so it moves with it and goes with it. It is the piece's
    // first child, a place the beam's layout counts on: add further children after it.
    Object* o = scene.CreateObject(name, &parent->transform());
    auto* core = o->AddComponent<SpriteRenderer>();
    core->sortingOrder = 31;
    auto* outline = scene.CreateObject("Outline", &o->transform())->AddComponent<SpriteRenderer>();
    outline->sortingOrder = 30;
    return core;
}

// A trigger zone over the piece that counts fighters (the enemies stand on "CantWalkThrough"),
// obstacles and other energy attacks.
void Zone(SpriteRenderer* piece, float width, float height) {
    // The zone sits on the piece's own object, so it follows the piece. It is a trigger, which
    // senses overlaps without blocking movement, and kinematic, so forces don't push it about.
    Object& o = piece->object();
    auto* box = o.AddComponent<engine::BoxCollider2D>();
    box->isTrigger = true;
    box->bodyType = engine::Collider2D::BodyType::KINEMATIC;
    box->size = {width, height};
    // A fighter or obstacle on a layer outside this mask isn't counted, so a new layer for things
    // a beam should hit has to be added here.
    o.AddComponent<TriggerZone>()->mask = engine::LayerMask::GetMask({"Default", "Player", "Obstacle", "CantWalkThrough"});
}

// A controller with the single state "Charge", lasting the given seconds and not looping. Each
// call makes a new one, so beams don't share a controller.
engine::AnimatorControllerPtr ChargeController(float length) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "Energy charge";
    controller->states.push_back({"Charge", length, false, {}});
    return controller;
}

// Lays out both kinds of beam; the wave flag picks the numbers. A wave waits 0.6 before firing and
// has zones 8 high, a plain beam waits 0.1 and has zones 4 high. The pieces are created first and
// handed to the EnergyBeam by its fields, so a piece left unassigned here would be unknown to it.
Object* MakeBeam(Scene& scene, Transform* parent, bool wave) {
    Object* root = scene.CreateObject(wave ? "EnergyWave" : "EnergyBeam", parent);
    auto* beam = root->AddComponent<EnergyBeam>();
    beam->ChargeHaText = "Kaaa...";
    beam->FireHaText = "HAAA!!";
    beam->preFireDelay = wave ? 0.6f : 0.1f;
    beam->charge = Piece(scene, root, "Charge");
    beam->charge->object().AddComponent<engine::Animator>()->controller =
        ChargeController(wave ? EnergyTemplates::WAVE_CHARGE_CLIP_LENGTH : EnergyTemplates::CHARGE_CLIP_LENGTH);
    const float height = wave ? 8.0f : 4.0f;
    beam->start = Piece(scene, root, "Start");
    Zone(beam->start.get(), 2, height);
    // The middle gets no zone of its own: only the two ends of the beam sense what they touch.
    beam->middle = Piece(scene, root, "Middle");
    beam->end = Piece(scene, root, "End");
    Zone(beam->end.get(), 2, height);
    // The tag sits on the end piece, not on the root, because the end carries the zone that meets
    // other attacks. It also tells a wave's head from a beam's.
    beam->end->object().SetTag(wave ? EnergyBeam::WAVE_HEAD_TAG : EnergyBeam::BEAM_HEAD_TAG);
    beam->explosion = Piece(scene, root, "Explosion");
    beam->fireSound = engine::AssetCatalog::LoadClip("audio/sfx/beamFireSound");
    beam->explodeSound = engine::AssetCatalog::LoadClip("audio/sfx/beamExplodeSound");
    if (wave) {
        // EnergyWaveCharge looks for the audio source on its own object when it starts, so both
        // belong on the root; without the source its steps pass in silence.
        root->AddComponent<engine::AudioSource>();
        root->AddComponent<EnergyWaveCharge>();
    }
    return root;
}

// Lays out both kinds of blast, which differ in name, speed and damage. Unlike a beam, a blast is
// one object that is its own head, so tag, sprite and box all sit on the root.
Object* MakeBlast(Scene& scene, Transform* parent, const char* name, float speed, int damage) {
    Object* root = scene.CreateObject(name, parent);
    root->SetTag(EnergyBeam::BLAST_HEAD_TAG);
    auto* blast = root->AddComponent<EnergyBlast>();
    blast->speed = speed;
    blast->damage = damage;
    blast->sprite = root->AddComponent<SpriteRenderer>();
    auto* box = root->AddComponent<engine::BoxCollider2D>();
    box->size = {3, 3};
    box->bodyType = engine::Collider2D::BodyType::KINEMATIC;
    // The box is solid and kinematic, and kinematic bodies don't ordinarily report contacts with
    // one another. This setting asks for those contacts, so that a blast can notice other
    // kinematic things.
    box->useFullKinematicContacts = true;
    // Each loop gets a child with its own audio source, since a source holds one clip and the two
    // have to be started and stopped apart. The source is only set up here, not played. The lambda
    // captures by reference, which holds because it is called only within this function.
    const auto loop = [&](const char* loopName, const char* clip) {
        auto* source = scene.CreateObject(loopName, &root->transform())->AddComponent<engine::AudioSource>();
        source->clip = engine::AssetCatalog::LoadClip(clip);
        source->loop = true;
        return engine::Ref<engine::AudioSource>(source);
    };
    blast->fireSound = engine::AssetCatalog::LoadClip("audio/sfx/blastFireSound");
    blast->jetEngineLoop = loop("Jet engine loop", "audio/sfx/blastJetEngineLoop");
    blast->electricZapLoop = loop("Electric zap loop", "audio/sfx/blastElectricZapLoop");
    return root;
}

}  // namespace

engine::TemplateOf<EnergyBeam> EnergyTemplates::Beam() {
    return {[](Scene& scene, Transform* parent) { return MakeBeam(scene, parent, false); }, "Energy beam"};
}

engine::TemplateOf<EnergyBeam> EnergyTemplates::Wave() {
    return {[](Scene& scene, Transform* parent) { return MakeBeam(scene, parent, true); }, "Energy wave"};
}

engine::TemplateOf<EnergyBlast> EnergyTemplates::SmallBlast() {
    return {[](Scene& scene, Transform* parent) { return MakeBlast(scene, parent, "EnergyBlast", 80, 5); },
            "Energy blast"};
}

// A barrage shot trades strength for pace: speed 120 and damage 3, against 80 and 5 for the single
// blast.
engine::TemplateOf<EnergyBlast> EnergyTemplates::BarrageBlast() {
    return {[](Scene& scene, Transform* parent) { return MakeBlast(scene, parent, "EnergyBarrage", 120, 3); },
            "Energy barrage"};
}

engine::TemplateOf<Explosion> EnergyTemplates::SmallExplosion() {
    return {[](Scene& scene, Transform* parent) {
                Object* root = scene.CreateObject("ExplosionSmall", parent);
                // Order 32 puts the flash above a beam's cores at 31 and outlines at 30.
                root->AddComponent<SpriteRenderer>()->sortingOrder = 32;
                auto* explosion = root->AddComponent<Explosion>();
                explosion->flashTime = 0.1f;
                // This inner template runs later, when the explosion has finished its flash, so it
                // captures nothing from the function around it. The debris gets no colour here:
                // the explosion gives it its own particleColor after creating it.
                explosion->particlePrefab = engine::TemplateOf<SpriteRenderer>(
                    [](Scene& s, Transform* p) {
                        Object* debris = s.CreateObject("Explosion debris", p);
                        debris->AddComponent<SpriteRenderer>()->sortingOrder = 30;
                        debris->AddComponent<FadeOut>()->FadeTime = 0.6f;
                        return debris;
                    },
                    "Explosion debris");
                return root;
            },
            "Small explosion"};
}

engine::TemplateOf<SpriteRenderer> EnergyTemplates::GutBlenderRing() {
    return {[](Scene& scene, Transform* parent) {
                Object* root = scene.CreateObject("GutBlenderRing", parent);
                root->AddComponent<SpriteRenderer>()->color = {1, 0.9f, 0.5f, 0.8f};
                auto clip = std::make_shared<engine::AnimatorController>();
                clip->name = "GutBlenderRing";
                clip->states.push_back({"Grow", GUT_BLENDER_RING_CLIP_LENGTH, false, {}});
                auto* animator = root->AddComponent<engine::Animator>();
                animator->controller = clip;
                // The controller has to be in place before Play, which finds the state by its
                // name; the name must match the one pushed above.
                animator->Play("Grow");
                return root;
            },
            "GutBlenderRing"};
}

engine::TemplateOf<SpriteRenderer> EnergyTemplates::BlowEffect(const char* name, engine::Vec2 size,
                                                               engine::Color colour) {
    // The lambda keeps the name as a bare pointer, so the text has to outlive the template; Fill
    // passes string literals, which do. Size and colour are copied. The name also picks the art:
    // "AirForce" loads "art/Effects/AirForce".
    return {[name, size, colour](Scene& scene, Transform* parent) {
                Object* root = scene.CreateObject(name, parent);
                auto* sprite = root->AddComponent<SpriteRenderer>();
                sprite->sprite = engine::MakeSprite(std::string("art/Effects/") + name, size);
                sprite->color = colour;
                root->AddComponent<FadeOut>()->FadeTime = BLOW_EFFECT_FADE;
                return root;
            },
            name};
}

namespace {

// A burst of particles that plays once, for the given seconds.
engine::TemplateOf<engine::ParticleSystem> Burst(const char* name, float seconds, bool loop = false) {
    // One number sets both how long the system runs and how long a particle lives, so 0.4 gives a
    // run of 0.4 s with particles of 0.4 s. With loop set, it is the length of one cycle. The name
    // pointer must outlive the template.
    return {[name, seconds, loop](Scene& scene, Transform* parent) {
                Object* o = scene.CreateObject(name, parent);
                auto* particles = o->AddComponent<engine::ParticleSystem>();
                particles->loop = loop;
                particles->duration = seconds;
                particles->startLifetime = seconds;
                return o;
            },
            name};
}

// The wounds over a fighter's body, off until his health shows them.
engine::TemplateOf<SpriteRenderer> Wounds(const char* name, float alpha) {
    return {[name, alpha](Scene& scene, Transform* parent) {
                Object* o = scene.CreateObject(name, parent);
                auto* sprite = o->AddComponent<SpriteRenderer>();
                sprite->sprite = engine::MakeSprite(std::string("art/Effects/") + name, {32, 48});
                sprite->color = {0.75f, 0.05f, 0.05f, alpha};
                // Order 150 keeps the wounds well above the energy pieces, which use 30 to 32.
                sprite->sortingOrder = 150;
                return o;
            },
            name};
}

// The soul fist's shout of its level, rising off the fighter's text canvas.
engine::Template SoulFistText(int level) {
    // The level must be 1 to 4, as it indexes the four shouts without a check: level 3 reads entry
    // 2, "SOUL FIST x2.5". A new level needs a new entry.
    return [level](Scene& scene, Transform* parent) {
        Object* o = scene.CreateObject("Soul fist text", parent);
        o->transform().SetLocalPosition({0, 28, 0});
        auto* text = o->AddComponent<engine::Text>();
        static constexpr const char* SHOUTS[] = {"SOUL FIST x1.5", "SOUL FIST x2", "SOUL FIST x2.5", "SOUL FIST x3"};
        text->text = SHOUTS[level - 1];
        text->fontSize = 16;
        text->color = {1, 0.45f, 0.3f, 1};
        o->AddComponent<Rise>()->speed = 4;
        // The removal is scheduled at creation, so whoever shows the shout needn't clean it up; it
        // is gone after 1.5 s.
        scene.Destroy(o, 1.5);
        return o;
    };
}

}  // namespace

// Overwrites the registry's fields, so calling it again simply replaces the templates. The three
// wave-fist effects grow from 6 to 8 to 10 and turn a little more orange with each step.
void EnergyTemplates::Fill(Prefabs& prefabs) {
    prefabs.energyBeam = Beam();
    prefabs.energyWave = Wave();
    prefabs.energyBlast = SmallBlast();
    prefabs.energyBarrage = BarrageBlast();
    prefabs.explosionSmall = SmallExplosion();
    prefabs.gutBlenderRing = GutBlenderRing();
    prefabs.waveFistEffect1 = BlowEffect("WaveFist1", {6, 6}, {1, 0.85f, 0.4f, 0.9f});
    prefabs.waveFistEffect2 = BlowEffect("WaveFist2", {8, 8}, {1, 0.8f, 0.35f, 0.9f});
    prefabs.waveFistEffect3 = BlowEffect("WaveFist3", {10, 10}, {1, 0.75f, 0.3f, 0.9f});
    prefabs.airForce = BlowEffect("AirForce", {14, 8}, {0.85f, 0.95f, 1, 0.7f});
    prefabs.gutBlenderPunchEffect = BlowEffect("GutBlenderPunch", {8, 8}, {1, 0.95f, 0.7f, 0.9f});
    prefabs.bloody1 = Wounds("Bloody1", 0.35f);
    prefabs.bloody2 = Wounds("Bloody2", 0.6f);
    prefabs.blood = Burst("Blood", 0.4f);
    prefabs.pukeParticleSystem = Burst("Puke", 1.5f);
    // The energy a fighter loses, drawn off him until it is stopped.
    prefabs.energyDrainParticles = Burst("Energy drain", 2, true);
    prefabs.soulFistText1 = SoulFistText(1);
    prefabs.soulFistText2 = SoulFistText(2);
    prefabs.soulFistText3 = SoulFistText(3);
    prefabs.soulFistText4 = SoulFistText(4);
}
