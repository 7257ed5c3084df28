#pragma once
// The rubble at a powering-up fighter's feet: a copy of the registry's rubble template whose
// children are RubblePieces. While the fighter powers up the pieces rise (from 1.6 s after the
// container started, and only with a speed factor above 0); once it stops they all fall. The
// container destroys itself 15 s after the last frame in which its pieces were told to rise.
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "statemachine/RubblePiece.h"

class RubbleContainer : public engine::Component {
public:
    // Where the rubble sits from the fighter.
    static constexpr engine::Vec3 OFFSET{14.59f, -14.59f, 0};
    static constexpr float RISE_DELAY = 1.6f;
    static constexpr float LIFETIME_AFTER_LAST_RISE = 15;

    // A copy of the registry's rubble template at the fighter, unrotated, following that fighter's
    // power-up (its IsPoweringUp). None without the registry or its template.
    template <typename T>
    static RubbleContainer* Create(T& fighter) {
        RubbleContainer* made = Instantiate(fighter.scene(), fighter.transform().position() + OFFSET);
        if (made) {
            made->source = engine::Ref<engine::Component>(&fighter);
            made->sourceIsPoweringUp = [](const engine::Component& c) {
                return static_cast<const T&>(c).IsPoweringUp();
            };
        }
        return made;
    }

    // The fighter whose power-up the rubble follows; a fighter that is gone powers up no more.
    engine::Ref<engine::Component> source;
    bool (*sourceIsPoweringUp)(const engine::Component&) = nullptr;
    // The rise speed factor handed to the pieces; 0 keeps them on the ground.
    float speedMulti = 0;
    std::vector<engine::Ref<RubblePiece>> pieces;
    // Game time of the last frame in which the pieces were told to rise (at first, the start).
    float lastRise = 0;
    float startRisingAt = 0;
    // The pieces were told to fall; the container only waits for its end.
    bool hasFallen = false;

    bool IsSourcePoweringUp() const;

    void Start() override;
    void Update() override;

private:
    static RubbleContainer* Instantiate(engine::Scene& scene, engine::Vec3 position);
};
