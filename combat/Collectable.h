#pragma once
// The pickups a defeated enemy bursts into. Every pickup jumps up and to the right when it
// starts, falls back to the height it was made at, and is collected when the player touches it
// or first walks past it to the right. It vanishes 120 s of game time after it started, collected
// or not; whatever it held on the player's books as "still on the ground" is released however it
// goes (its `OnRemoved`).
#include <memory>

#include "engine/Audio.h"
#include "engine/Collider2D.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "kit/BigNumber.h"
#include "records/Collections.h"

class Equipment;
class Player;

class Collectable : public engine::Component {
public:
    // A pickup lies this long (game time) before it goes.
    static constexpr double LIFETIME_SECONDS = 120;
    // The pull that brings a flying pickup back down, in units per second squared.
    static constexpr float GRAVITY = 300;

    // Scene values: the sound played when it is taken (none: silent) and its volume.
    engine::AudioClipPtr collectSound;
    float collectSoundVolume = 1;
    // The box it is touched through, found on its object when it initialises.
    engine::Ref<engine::BoxCollider2D> collider;
    // Its flight: the starting jump divided by `mass`, pulled down until it is back at the height
    // it was made at. `kinematic` once collected: it no longer moves.
    float mass = 0.5f;
    engine::Vec2 velocity;
    bool kinematic = false;
    float groundY = 0;
    double startTime = 0;
    bool alreadyAttemptedAutoCollect = false;
    bool initialised = false;

    // The last collect sound played by any pickup, and when (game time).
    static inline double lastSoundPlayTime = -1e9;
    static inline engine::AudioClipPtr lastCollectSound;

    // Initialises once, then jumps.
    void Start() override;
    // One push of (5..54, 10..59): up and to the right.
    virtual void AddStartingForce();
    // Takes the pickup for the player; false leaves it lying where it is.
    virtual bool OnCollect(Player& p) = 0;
    // Sets `initialised` and `startTime` and finds the collider.
    void Initialise();
    // Collects it for the player: asks OnCollect, then stops it, plays the throttled sound and
    // destroys it. False when OnCollect declined.
    bool DoCollection(Player& p);
    // The volume factor the collect sound plays at `now`: 0 for silence (the same clip less than a
    // tenth of its length ago), 0.4 under a quarter, 0.7 under a half, else 1.
    static float SoundFactor(const engine::AudioClip& clip, double now);

    void Update() override;
    void OnTriggerEnter(engine::Collider2D& other) override;
    void OnCollisionEnter(const engine::Collision2D& collision) override;
    void OnDestroy() override;

protected:
    // What the pickup still held on the player's books, released when it goes (taken or not).
    virtual void OnRemoved() {}
    // Runs after the base start (the collectible box marks itself).
    virtual void OnStarted() {}

private:
    void TouchedBy(engine::Object& other);
};

class UnrealisedWisdomDrop : public Collectable {
public:
    double amount = 0;
    bool OnCollect(Player& p) override;

protected:
    void OnRemoved() override;
};

class MorvaneTokenDrop : public Collectable {
public:
    static constexpr int TOKENS = 10;
    bool OnCollect(Player& p) override;
};

class CollectibleItemDrop : public Collectable {
public:
    CollectionType collectionType{};
    int collectibleIndex = 0;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    bool OnCollect(Player& p) override;

protected:
    void OnStarted() override;
    // A box that goes untouched lets the held-back collections record through.
    void OnRemoved() override;

private:
    bool collected_ = false;
};

class SurpriseBox : public Collectable {
public:
    // A box lies in the world (set as one is made, cleared as it goes).
    static inline bool boxExists = false;
    // The id of the item dropped last: the same announced drop is never dropped twice.
    static inline long long lastEquipmentDropId = -1;

    engine::Ref<Equipment> item;

    void Awake() override;
    void SetItem(Equipment* e);
    bool OnCollect(Player& p) override;

protected:
    void OnRemoved() override;
};
