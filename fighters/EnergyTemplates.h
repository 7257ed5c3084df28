#pragma once
// The object templates of the energy attacks, laid out as their components expect. The game has
// no art, so the pieces carry bare sprites; the sizes, zones and masks are real.
//
// A beam or wave: the root with the EnergyBeam; pieces "Charge" (its charge animator runs one
// clip once), "Start", "Middle", "End" and "Explosion", each with an "Outline" sprite as first
// child. Start and End carry trigger zones counting the layers Default, Player and Obstacle; End
// is the head, tagged for other beams. The wave also plays its three-step charge sound.
// A blast: the root with the EnergyBlast, its sprite and a solid kinematic box with full
// kinematic contacts, tagged as a blast head, and its two loops on children. The small explosion
// flashes 0.1 s and leaves debris that fades away.
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"

class EnergyBeam;
class EnergyBlast;
class Explosion;
class Prefabs;

class EnergyTemplates {
public:
    // Seconds the charge clip runs.
    static constexpr float CHARGE_CLIP_LENGTH = 0.5f;
    static constexpr float WAVE_CHARGE_CLIP_LENGTH = 1.0f;

    static engine::TemplateOf<EnergyBeam> Beam();
    static engine::TemplateOf<EnergyBeam> Wave();
    static engine::TemplateOf<EnergyBlast> SmallBlast();
    static engine::TemplateOf<EnergyBlast> BarrageBlast();
    static engine::TemplateOf<Explosion> SmallExplosion();
    // The ring that grows at the fist while the gut blender charges; the charge is full when its
    // clip is most of the way through.
    static constexpr float GUT_BLENDER_RING_CLIP_LENGTH = 0.6f;
    static constexpr float BLOW_EFFECT_FADE = 0.3f;
    static engine::TemplateOf<engine::SpriteRenderer> GutBlenderRing();
    // A blow's flash on the body (the wave-fist strikes, the kiai's blast of air): shown, then
    // faded out and gone.
    static engine::TemplateOf<engine::SpriteRenderer> BlowEffect(const char* name, engine::Vec2 size,
                                                                 engine::Color colour);

    // Gives the registry every template above.
    static void Fill(Prefabs& prefabs);
};
