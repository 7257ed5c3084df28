#pragma once
// The overlay of the rhythm-style trainings: a progress bar (24 units at full), an experience
// line, the numbered move prompt and short floating messages. Hidden from the start; a training
// session shows it. Reached through FlowPanel::instance. Main thread only.
#include <string>

#include "engine/AssetCatalog.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"

class FlowPanel : public engine::Component {
public:
    static constexpr float BAR_WIDTH = 24;
    static constexpr float FLOATING_TEXT_TIME = 4;

    static inline FlowPanel* instance = nullptr;

    // --- Scene-set.
    engine::Ref<engine::SpriteRenderer> bar;
    engine::Ref<engine::Text> expText;
    // Makes a floating message: an object with a UI text.
    engine::Template tryAgainTextPrefab;
    engine::Ref<engine::Text> nextMoveText;

    // Shows the panel with an empty experience line and an empty bar.
    void Show();
    // Hides the move prompt, then the panel.
    void Hide();
    void HideNextMoveText();
    // The bar at points out of 100, or at a fraction of 1.
    void SetPoints(int points);
    void SetPoints(float fraction);
    void SetPoints(double fraction) { SetPoints(static_cast<float>(fraction)); }
    void SetSideText(std::string text);
    // The experience line: the number's display text and " XP".
    void SetSideText(double exp);
    // "MOVE " + the number + "!!", shown.
    void ShowNextMoveText(int moveNum);
    // A message beside the panel (under the panel's parent) that goes after 4 s of game time, so it
    // can outlive the panel.
    void ShowFloatingText(std::string msg);

    // Becomes the instance and hides the panel.
    void Start() override;
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

private:
    void SetBarWidth(float width);
};
