#pragma once
// A dream sphere: the dream level's glowing currency. It floats where it was placed (or falls
// slowly out of a defeated spirit) until the player taps it or super-dashes; then it and its whole
// cohort home in on him, growing as they arrive, and each pays the dream's sphere bonus on touch.
// The hint sphere spells out four lines of text word by word as the player nears it.
#include <string>
#include <vector>

#include "combat/Collectable.h"
#include "engine/Light2D.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "shell/WorldLayout.h"

class DreamSphere : public Collectable {
public:
    static constexpr float START_SPEED = 10;
    static constexpr float SUPER_DASH_SPEED = 200;
    static constexpr float MAX_SPEED = 1000;
    // Within this distance of the player a homing sphere counts as touching him (the player's
    // body has no collider of its own).
    static constexpr float PICKUP_DISTANCE = 4;
    // The player's body about his middle (the dream's layout's pickup box): a sphere inside it
    // touches him (a road sphere as he walks through it; a sky sphere floats above his head).
    static bool TouchesPlayer(engine::Vec3 at, engine::Vec3 player);
    static constexpr double BURST_SPACING = 0.5;
    static constexpr float LIGHT_FADE_SECONDS = 0.35f;
    static constexpr float WORD_SECONDS = 0.25f;
    // The tap box of a sphere whose look has no size.
    static constexpr engine::Vec2 TAP_SIZE = world_layout::dream::SPHERE_SIZE;
    // The child that reads "tap to collect" on the hint sphere.
    static constexpr const char* HINT_CHILD = "Tap to collect";

    engine::Ref<engine::SpriteRenderer> sprite;
    engine::Ref<engine::Light2D> light;
    bool collected = false;
    std::vector<engine::Ref<DreamSphere>> cohort;
    float speed = START_SPEED;
    engine::Ref<engine::Object> particles;
    engine::Ref<engine::Object> tapToCollectHint;
    engine::Ref<engine::Text> line1, line2, line3, line4;
    std::string line1Text, line2Text, line3Text, line4Text;
    bool revealedText = false;
    bool allowStartingForce = false;
    // A slow fall after a starting push (a defeated spirit's spheres); 0 floats in place.
    float gravityScale = 0;
    float drag = 0;

    // Game time of the last burst, shared by all spheres.
    static inline double lastExplosionTime = -1e9;

    void Start() override;
    void Update() override;
    void AddStartingForce() override;
    bool OnCollect(Player& player) override;
    engine::Component* CopyTo(engine::Object& target) const override;

    // A tap on the sphere: it and its cohort home in.
    void OnClick();
    // Works on a copy just made, before it has started.
    void ShowTapToCollectHint();

    engine::Routine CycleLightColour();
    engine::Routine CycleLightColour(engine::Color from, engine::Color to);
    engine::Routine RevealText();
    engine::Routine RevealText(engine::Ref<engine::Text> text, std::string actualText);
    // The text with words before tokenIndex shown, that word at alpha, the rest transparent.
    static std::string WordsWithOpacity(engine::Color textColour, const std::vector<std::string>& tokens,
                                        std::size_t tokenIndex, std::uint8_t alpha);
    static void SetNextWordOpacity(engine::Text& text, const std::vector<std::string>& tokens, std::size_t tokenIndex,
                                   std::uint8_t alpha);
    // Split at every single space, empty words kept.
    static std::vector<std::string> Words(const std::string& line);

private:
    engine::RoutineHandle lightRoutine_;
    engine::RoutineHandle revealRoutine_;
};
