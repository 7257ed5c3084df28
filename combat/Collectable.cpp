/*
 * Carries a pickup from its opening jump to its removal, and lets go of what some kinds hold on
 * the player's uncollected totals. Start throws it; Update then moves it, ages it and tries one
 * collection once the player's x is beyond it, while trigger and collision callbacks try on
 * contact. These paths meet in DoCollection, which asks the subclass's OnCollect and destroys the
 * object only on a yes. OnDestroy leads to OnRemoved, so taken and expired pickups release their
 * hold the same way.
 */
#include "combat/Collectable.h"

#include <algorithm>

#include "combat/Coin.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneStatics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "fighters/Player.h"
#include "items/CollectionHelper.h"
#include "items/Equipment.h"

namespace {

// The reset restores the values these statics have in the header, so no sound throttle, box flag
// or item id carries over it.
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    Collectable::lastSoundPlayTime = -1e9;
    Collectable::lastCollectSound.reset();
    SurpriseBox::boxExists = false;
    SurpriseBox::lastEquipmentDropId = -1;
});

}  // namespace

void Collectable::Initialise() {
    // Start, Update and DoCollection all call this; without the guard a later call would restart
    // the lifetime and take a height in mid-flight as the ground.
    if (initialised) return;
    initialised = true;
    startTime = engine::Time::time();
    collider = engine::Ref<engine::BoxCollider2D>(GetComponent<engine::BoxCollider2D>());
    groundY = transform().position().y;
}

void Collectable::Start() {
    Initialise();
    AddStartingForce();
    OnStarted();
}

void Collectable::AddStartingForce() {
    const engine::Vec2 push{static_cast<float>(engine::Random::Range(5, 55)),
                            static_cast<float>(engine::Random::Range(10, 60))};
    // A mass of zero or less counts as 1, which avoids dividing by zero. At the default 0.5 a push
    // of (20, 30) adds (40, 60).
    const float m = mass > 0 ? mass : 1;
    velocity = {velocity.x + push.x / m, velocity.y + push.y / m};
}

float Collectable::SoundFactor(const engine::AudioClip& clip, double now) {
    const double elapsed = now - lastSoundPlayTime;
    // Clips are compared by address. For a 2 s clip played again, the factor is 0 before 0.2 s,
    // 0.4 before 0.5 s, 0.7 before 1 s, then 1.
    if (lastCollectSound.get() != &clip) return 1;
    if (elapsed < 0.1 * clip.length) return 0;
    if (elapsed < 0.25 * clip.length) return 0.4f;
    if (elapsed < 0.5 * clip.length) return 0.7f;
    return 1;
}

bool Collectable::DoCollection(Player& p) {
    Initialise();
    // A refusal returns before anything changes, so the pickup keeps its collider and flight and a
    // later touch can ask again.
    if (!OnCollect(p)) return false;
    if (collider) collider->SetEnabled(false);
    kinematic = true;
    velocity = {};
    if (collectSound) {
        const double now = engine::Time::time();
        const float factor = SoundFactor(*collectSound, now);
        // A silenced pickup leaves the time alone, so a quick run is measured from the last sound
        // heard and cannot stay mute by pushing that moment forward.
        if (factor > 0) {
            p.PlaySound(collectSound, factor * collectSoundVolume, 1);
            lastSoundPlayTime = now;
            lastCollectSound = collectSound;
        }
    }
    scene().Destroy(&object());
    return true;
}

void Collectable::Update() {
    Initialise();
    if (engine::Time::time() - startTime >= LIFETIME_SECONDS) {
        scene().Destroy(&object());
        return;
    }
    if (!kinematic) {
        // The flight, until it lies on the ground it was dropped on.
        const float dt = engine::Time::deltaTime();
        engine::Vec3 at = transform().position();
        // The upward-speed test is what lets it leave the ground, since it starts exactly at
        // groundY.
        if (at.y > groundY || velocity.y > 0) {
            velocity.y -= GRAVITY * dt;
            at = {at.x + velocity.x * dt, std::max(at.y + velocity.y * dt, groundY), at.z};
            // Zeroing both axes on landing stops the sideways drift and makes the test above fail
            // from then on.
            if (at.y <= groundY) velocity = {};
            transform().SetPosition(at);
        }
    }
    if (alreadyAttemptedAutoCollect) return;
    Player* player = Player::instance;
    if (!player || player->transform().position().x <= transform().position().x) return;
    // Set before the attempt, so a refused pickup is not offered again every frame; touching it
    // still works.
    alreadyAttemptedAutoCollect = true;
    DoCollection(*player);
}

void Collectable::TouchedBy(engine::Object& other) {
    // Stops a second contact from paying out a pickup already taken or expired.
    if (object().IsBeingDestroyed()) return;
    if (Player* player = other.GetComponent<Player>()) DoCollection(*player);
}

void Collectable::OnTriggerEnter(engine::Collider2D& other) { TouchedBy(other.object()); }

void Collectable::OnCollisionEnter(const engine::Collision2D& collision) {
    if (collision.otherCollider) TouchedBy(collision.otherCollider->object());
}

void Collectable::OnDestroy() { OnRemoved(); }

// ===== The pickups ==================================================================================

bool Coin::OnCollect(Player& p) {
    p.DisplayGoldCollected(value);
    return true;
}

void Coin::OnRemoved() {
    if (Player* player = Player::instance) {
        player->uncollectedGold = std::max(player->uncollectedGold - value, BigNumber(0));
    }
}

bool UnrealisedWisdomDrop::OnCollect(Player& p) {
    p.DisplayWisdomCollected(amount);
    return true;
}

void UnrealisedWisdomDrop::OnRemoved() {
    if (Player* player = Player::instance) {
        player->uncollectedUnrealisedWisdom = std::max(player->uncollectedUnrealisedWisdom - amount, 0.0);
    }
}

bool MorvaneTokenDrop::OnCollect(Player& p) {
    p.AddMorvaneTokens(TOKENS);
    return true;
}

void CollectibleItemDrop::OnStarted() { CollectionHelper::GetInstance().waitingForPlayerToPickUpCollectibleBox = true; }

bool CollectibleItemDrop::OnCollect(Player&) {
    collected_ = true;
    CollectionHelper::GetInstance().AddCollectible(collectionType, collectibleIndex);
    return true;
}

void CollectibleItemDrop::OnRemoved() {
    // Only a box that was set up and not taken releases the wait; a taken one has gone through
    // AddCollectible instead.
    if (!collected_ && initialised) CollectionHelper::GetInstance().ReleaseWaitingBox();
}

void SurpriseBox::Awake() { boxExists = true; }

void SurpriseBox::SetItem(Equipment* e) {
    item = engine::Ref<Equipment>(e);
    // A null item empties the box but keeps the last id.
    if (e) lastEquipmentDropId = e->data.id;
}

// An empty box refuses, as does one whose item the player does not accept, so it stays until its
// lifetime ends.
bool SurpriseBox::OnCollect(Player& p) { return item && p.CollectItem(*item); }

void SurpriseBox::OnRemoved() {
    boxExists = false;
    Player* player = Player::instance;
    // Cleared only while it still points at this box's item, so another item recorded there is
    // kept.
    if (player && item && player->uncollectedEquipment.get() == item.get()) player->uncollectedEquipment = nullptr;
}
