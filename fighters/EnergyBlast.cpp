/*
 * Launches a free-flying projectile and follows it until age, distance or a collision ends it.
 * Start() enters it in CURRENT_BLASTS and notes where it began; Update() ages it, handles the
 * player's ride, moves it and checks its range. Collisions deal the damage. The endings in this
 * code meet in OnDestroy(), which takes the blast off the list, shows the explosion and undoes a
 * ride still going on. The current owner is looked up each time, so a new owner takes over at
 * once.
 */
#include "fighters/EnergyBlast.h"

#include <algorithm>
#include <cmath>

#include "engine/Collider2D.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "fighters/Animation.h"
#include "fighters/Character.h"
#include "fighters/EnergyView.h"
#include "fighters/Explosion.h"
#include "shell/Game.h"
#include "shell/Prefabs.h"

namespace {

// Static members outlive a scene, so the list and the ride time are reset through this hook. The
// constant exists only so that its initialiser registers it.
[[maybe_unused]] const bool REGISTERED = engine::SceneStatics::Register([] {
    EnergyBlast::CURRENT_BLASTS.clear();
    EnergyBlast::secondsSpentStormRiding = 0;
});

Player* ThePlayerIf(const Character* fighter) {
    Player* player = Player::instance;
    return player && fighter == static_cast<const Character*>(player) ? player : nullptr;
}

}  // namespace

EnergyBlast* EnergyBlast::SpawnSmallBlast(Character& character) {
    if (!Prefabs::instance) {
        engine::Log::Error("EnergyBlast: no asset registry to spawn a blast from");
        return nullptr;
    }
    return SpawnBlast(character, Prefabs::instance->energyBlast);
}

EnergyBlast* EnergyBlast::SpawnBarrageBlast(Character& character) {
    if (!Prefabs::instance) {
        engine::Log::Error("EnergyBlast: no asset registry to spawn a blast from");
        return nullptr;
    }
    return SpawnBlast(character, Prefabs::instance->energyBarrage);
}

EnergyBlast* EnergyBlast::SpawnBlast(Character& character, const engine::TemplateOf<EnergyBlast>& from) {
    // Not parented to the fighter: the blast flies on by itself.
    EnergyBlast* blast = from.Instantiate(character.scene());
    if (!blast) return nullptr;
    const engine::Object* anchor = character.blastAnchor.get();
    // Without an anchor the blast starts at the fighter's own position.
    blast->transform().SetPosition(anchor ? anchor->transform().position() : character.transform().position());
    blast->transform().SetRotation(0);
    blast->owner = &character;
    return blast;
}

void EnergyBlast::UpdateDirectionBasedOnOwner() {
    const Character* self = owner.get();
    if (!self || !self->Sprite) return;
    // The x scale is also the flight direction, since Update() multiplies the step by it: at speed
    // 80 and 0.02 s, a scale of -1 moves the blast 1.6 units to the left.
    transform().SetLocalScale(self->Sprite->transform().localScale());
}

bool EnergyBlast::IsOwnerDashingBehind() const {
    const Character* self = owner.get();
    if (!self || self->intendedAnimation != Animation::FLY_FAST) return false;
    const engine::Vec3 d = self->transform().position() - transform().position();
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < DASHING_BEHIND_DISTANCE;
}

void EnergyBlast::Start() {
    Character* self = owner.get();
    if (!sprite) sprite = GetComponent<engine::SpriteRenderer>();
    if (sprite && self) sprite->color = self->auraColourOuter.ToColor();
    startX = transform().position().x;
    const energyview::Edges edges = energyview::ViewEdges();
    screenWidth = edges.right - edges.left;
    UpdateDirectionBasedOnOwner();
    lifetimeLeft = LIFETIME;
    if (self) self->PlaySound(fireSound, 0.098f, 1);
    // Taken from owner here, so owner has to be set before the blast starts.
    originalOwner = owner;
    CURRENT_BLASTS.emplace_back(this);
    started_ = true;
}

void EnergyBlast::Update() {
    Character* self = owner.get();
    // Returns before the lifetime is reduced, so a held blast does not age.
    if (paused || (self && self->isPaused)) return;
    const float dt = static_cast<float>(engine::Time::deltaTime());
    lifetimeLeft -= dt;
    if (lifetimeLeft < 0) {
        DestroyBlast();
        return;
    }
    float frameSpeed = speed;
    Player* player = ThePlayerIf(self);
    // The ride only goes rightwards.
    if (player && player->IsFacingRight()) {
        if (IsOwnerDashingBehind()) {
            secondsSpentStormRiding += dt;
            // The seconds count from the first dash, but the extra speed and the effects need the
            // achievement to be attained already.
            if (player->achievements.attained.contains(Player::Achievement::RIDE_THE_BLAST)) {
                // The flag is still false in the first frame of a ride, so the opening effects
                // play once.
                if (!ridingBlast) BeginRide(*player);
                ridingBlast = true;
                frameSpeed = RIDE_SPEED;
            }
        } else if (ridingBlast) {
            EndRide(*player);
        }
    }
    transform().Translate({frameSpeed * dt * transform().localScale().x, 0, 0});

    const float x = transform().position().x;
    // The player's blast ends at the edges of the current view, anyone else's after travelling one
    // view width. In a view from 0 to 100 the player's is gone at 95 or beyond, or at 0 or below.
    if (player) {
        const energyview::Edges edges = energyview::ViewEdges();
        if (x >= edges.right - 5 || x <= edges.left) DestroyBlast();
    } else if (std::fabs(x - startX) >= screenWidth) {
        DestroyBlast();
    }
}

void EnergyBlast::BeginRide(Player& player) {
    player.SetOutlineColour(player.auraColourOuter);
    player.moveSpeedMod = RIDE_MOVE_SPEED_MOD;
    if (engine::SpriteRenderer* dust = player.SpawnDustBlowLeft()) dust->transform().Translate({32, 0, 0});
    player.transform().Translate({6, 0, 0});
    player.PlaySound(rideBlastWooshSound, wooshSoundVolume, 1);
    if (jetEngineLoop) jetEngineLoop->Play();
    if (electricZapLoop) electricZapLoop->Play();
    player.Flash(0.1f);
    if (Game::instance) Game::instance->Screenshake(0.2f, 0.7f);
}

// OnDestroy() repeats the player's part of this for a ride cut off by the end of the blast. A
// lasting change that BeginRide() makes to the player has to be undone in both places.
void EnergyBlast::EndRide(Player& player) {
    player.SetWhiteOutlineBrightness(0);
    player.moveSpeedMod = 1;
    ridingBlast = false;
    if (jetEngineLoop) jetEngineLoop->Stop();
    if (electricZapLoop) electricZapLoop->Stop();
}

void EnergyBlast::OnCollisionEnter(const engine::Collision2D& collision) {
    // A blast already on its way out may touch something else, and must not do damage again.
    if (object().IsBeingDestroyed() || !collision.otherCollider) return;
    engine::Object& other = collision.otherCollider->object();
    if (Character* fighter = other.GetComponent<Character>()) {
        Character* self = owner.get();
        // Compares with the current owner, so a blast that was taken over can hit the fighter who
        // fired it.
        if (fighter == self) return;
        fighter->TakeDamage(self, static_cast<float>(damage));
        if (Player* player = ThePlayerIf(self); player && fighter->isDead) {
            if (IsOwnerDashingBehind() && secondsSpentStormRiding > 60) {
                AddAchievement(Player::Achievement::RIDE_THE_BLAST);
            }
            // Starting from 0, the blast passes through two kills and ends on the third. The early
            // return is what keeps it flying.
            if (player->HasFlag(Player::Flag::BOUGHT_BLAST_PENETRARTION) && penetrations <= 1) {
                ++penetrations;
                Explosion::SpawnSmall(transform().position(), player->auraColourOuter);
                return;
            }
        }
        DestroyBlast();
        return;
    }
    if (other.layer() == engine::LayerMask::NameToLayer("Obstacle")) {
        DestroyBlast();
    } else if (EnergyBlast* blast = other.GetComponent<EnergyBlast>()) {
        // Owners are not compared: any two blasts that meet destroy each other.
        DestroyBlast();
        blast->DestroyBlast();
    }
}

void EnergyBlast::OnDestroy() {
    // Also clears out references whose blast is already gone.
    std::erase_if(CURRENT_BLASTS, [this](const engine::Ref<EnergyBlast>& b) { return !b || b.get() == this; });
    // A scene being torn down destroys without asking; only a blast that was asked to go explodes.
    if (!started_ || !object().IsBeingDestroyed()) return;
    const Character* self = owner.get();
    // Without an owner the sprite's colour stands in, which Start() took from the owner's aura.
    const engine::Color32 colour =
        self ? self->auraColourOuter : (sprite ? engine::Color32::FromColor(sprite->color) : engine::Color32{});
    Explosion::SpawnSmall(transform().position(), colour);
    // A ride ends with its blast; a blast nobody rode leaves the player's speed and outline alone.
    if (ridingBlast) {
        // Goes to the player directly and not through owner, which may have changed during the
        // ride.
        if (Player* player = Player::instance) {
            player->SetWhiteOutlineBrightness(0);
            player->moveSpeedMod = 1;
        }
        ridingBlast = false;
    }
}
