/*
 * Update advances progress and asks the derived class which opacity belongs to it; SetAllOpacity
 * then writes that alpha to the gathered sprites.
 */
#include "shell/Fader.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"

void Fader::GatherRenderers() {
    renderers.clear();
    for (auto* r : object().GetComponentsInChildren<engine::SpriteRenderer>()) renderers.emplace_back(r);
    gathered_ = true;
}

void Fader::SetAllOpacity(float opacity) {
    if (!gathered_) GatherRenderers();
    for (const auto& r : renderers) {
        if (r) r->color.a = opacity;
    }
}

void Fader::Update() {
    if (progress >= 1) {
        SetAllOpacity(EndOpacity());
        // Without DestroyOnFinish this branch runs again on each enabled frame and overwrites
        // alpha set elsewhere, so the owner has to disable the fader once it is done, as Game's
        // fades do.
        if (DestroyOnFinish) scene().Destroy(&object());
        return;
    }
    // With FadeTime 0.4 and frames of 0.1 s, a FadeIn shows about 0, 0.25, 0.5 and 0.75, and the
    // fifth frame shows the end value.
    const float opacity = OpacityAt(std::clamp(progress, 0.0f, 1.0f));
    // A fade of no length is over at once rather than dividing by zero.
    progress = FadeTime > 0 ? progress + engine::Time::deltaTime() / FadeTime : 1;
    SetAllOpacity(opacity);
}
