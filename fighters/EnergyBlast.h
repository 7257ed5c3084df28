#pragma once
// The small ki projectile: a glowing ball that flies straight the way its owner faced when it was
// spawned and hurts the first other fighter it runs into. Every live blast is in CURRENT_BLASTS
// (the kiai sends blasts back through it, the firing state removes a fighter's earlier ones, and
// the kiai condition and the enemy's behaviour look for incoming ones). The player's blasts may
// pass through fighters they kill (an upgrade), and the player can ride his own blast by dashing
// right behind it. A blast ends in a small explosion, whatever ends it.
//
// The blast object carries a solid kinematic collider with full kinematic contacts, so it hears
// fighters, obstacles and other blasts while moved by its transform, and the head tag beams know
// it by.
#include <functional>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "engine/TemplateOf.h"
#include "fighters/Player.h"

class Character;

class EnergyBlast : public engine::Component {
public:
    // The small blast's costs, paid by the firing state and tested by the machines.
    static constexpr int SMALL_BLAST_KI_COST = 15;
    static constexpr int SMALL_BLAST_STAMINA_COST = 7;
    // The live blasts in the order they started. A blast joins when it starts and leaves when it
    // is destroyed; emptied with the scene.
    static inline std::vector<engine::Ref<EnergyBlast>> CURRENT_BLASTS;
    // Seconds the player has spent dashing behind his own blasts in this run.
    static inline float secondsSpentStormRiding = 0;
    // Within this distance of his blast a dashing player is right behind it.
    static constexpr float DASHING_BEHIND_DISTANCE = 18;
    static constexpr float RIDE_SPEED = 180;
    static constexpr float RIDE_MOVE_SPEED_MOD = 1.6f;
    static constexpr float LIFETIME = 10;


    float speed = 80;
    int damage = 5;
    engine::AudioClipPtr fireSound;
    engine::AudioClipPtr rideBlastWooshSound;
    float wooshSoundVolume = 0.25f;
    engine::Ref<engine::AudioSource> jetEngineLoop, electricZapLoop;
    // The fighter that fired it (never changed), and the one it belongs to now (a kiai takes it).
    engine::Ref<Character> originalOwner;
    engine::Ref<Character> owner;
    engine::Ref<engine::SpriteRenderer> sprite;
    float startX = 0;
    float screenWidth = 0;
    // Holds the blast still in mid-air (a story scene sets it).
    bool paused = false;
    // Kills it has passed through.
    int penetrations = 0;
    float lifetimeLeft = LIFETIME;
    bool ridingBlast = false;

    // Spawns the small blast (or the rapid-series one) at the character's blast anchor.
    static EnergyBlast* SpawnSmallBlast(Character& character);
    static EnergyBlast* SpawnBarrageBlast(Character& character);

    // Points the blast the way its owner's body faces.
    void UpdateDirectionBasedOnOwner();
    bool IsRidingBlast() const { return ridingBlast; }
    // The owner dashes right behind the blast.
    bool IsOwnerDashingBehind() const;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision2D& collision) override;
    void OnDestroy() override;

private:
    static EnergyBlast* SpawnBlast(Character& character, const engine::TemplateOf<EnergyBlast>& from);
    void BeginRide(Player& player);
    void EndRide(Player& player);
    void DestroyBlast() { scene().Destroy(&object()); }
    static void AddAchievement(Player::Achievement achievement) {
        Player::AwardAchievement(achievement);
    }
    bool started_ = false;
};
