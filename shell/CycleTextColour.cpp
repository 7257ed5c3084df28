/*
 * Start checks the list and launches one routine, which shows the current colour, waits, chooses
 * the next index and shows that. The index field is the only position kept, so a starting colour
 * can be set through it.
 */
#include "shell/CycleTextColour.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"

void CycleTextColour::Start() {
    if (!text) text = GetComponent<engine::Text>();
    if (colours.empty()) {
        engine::Log::Warning("CycleTextColour on " + object().name() + " has no colours");
        return;
    }
    // ShowCurrent indexes the list without a check of its own, so a starting index outside it
    // falls back to the first colour.
    if (index < 0 || index >= static_cast<int>(colours.size())) index = 0;
    StartRoutine(Cycle(this));
}

void CycleTextColour::ShowCurrent() {
    if (engine::Text* t = text.get()) t->color = colours[static_cast<std::size_t>(index)].ToColor();
}

engine::Routine CycleTextColour::Cycle(engine::Ref<CycleTextColour> self) {
    self->ShowCurrent();
    while (self && self->isActiveAndEnabled()) {
        co_await engine::Seconds(self->timeOnEachColour);
        const int count = static_cast<int>(self->colours.size());
        // The list may have been emptied during the wait; ending here avoids a modulo by zero.
        if (count == 0) co_return;
        if (!self->random) {
            self->index = (self->index + 1) % count;
        } else if (count >= 2) {
            // One of the others, uniformly.
            int pick = engine::Random::Range(0, count - 1);
            // The draw leaves out one value and this step skips over the current index. With 4
            // colours and index 1, draws of 0, 1 and 2 become 0, 2 and 3.
            if (pick >= self->index) ++pick;
            self->index = pick;
        }
        self->ShowCurrent();
    }
}
