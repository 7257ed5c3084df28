/*
 * Start collects the images and launches one routine, Pulse, which runs Fade out and in by turns;
 * Fade writes the alpha each frame through SetAlpha. Images added under the object after Start are
 * not faded.
 */
#include "shell/PulsateImageOpacity.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Scene.h"

void PulsateImageOpacity::Start() {
    allImages.clear();
    if (includeChildren) {
        for (engine::Image* image : object().GetComponentsInChildren<engine::Image>()) allImages.emplace_back(image);
    } else if (engine::Image* own = GetComponent<engine::Image>()) {
        allImages.emplace_back(own);
    }
    StartRoutine(Pulse(this));
}

void PulsateImageOpacity::SetAlpha(float alpha) {
    for (const auto& ref : allImages) {
        // An image destroyed since Start is skipped.
        if (engine::Image* image = ref.get()) image->color.a = alpha;
    }
}

// Static and holding a Ref, because the component may be gone when the routine resumes.
engine::Routine PulsateImageOpacity::Pulse(engine::Ref<PulsateImageOpacity> self) {
    while (self && self->isActiveAndEnabled()) {
        co_await Fade(self, true);
        co_await Fade(self, false);
    }
}

engine::Routine PulsateImageOpacity::Fade(engine::Ref<PulsateImageOpacity> self, bool fadingOut) {
    const double start = self->scene().clock().time;
    const double length = self->pulseTime;
    while (self && self->scene().clock().time < start + length) {
        const double now = self->scene().clock().time;
        // With 0.35 seconds, 0.07 into a fade-out gives t = 0.2 and alpha 0.8.
        const float t = length > 0 ? static_cast<float>(std::clamp((now - start) / length, 0.0, 1.0)) : 1.0f;
        self->SetAlpha(fadingOut ? 1 - t : t);
        co_await engine::NextFrame();
    }
}
