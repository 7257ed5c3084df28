/*
 * Keeps the list of interactives in reach free of duplicates and of references whose object is
 * gone.
 */
#include "shell/ShellPlayer.h"

#include <algorithm>

#include "shell/Interactive.h"

void ShellPlayer::AddActiveInteractive(Interactive& interactive) {
    // Dead references go first, so the list cannot grow with objects that vanished without being
    // removed.
    std::erase_if(activeInteractiveZones, [](const engine::Ref<Interactive>& r) { return !r; });
    if (std::find(activeInteractiveZones.begin(), activeInteractiveZones.end(), &interactive) ==
        activeInteractiveZones.end()) {
        activeInteractiveZones.emplace_back(&interactive);
    }
}

void ShellPlayer::RemoveActiveInteractive(Interactive& interactive) {
    std::erase_if(activeInteractiveZones,
                  [&](const engine::Ref<Interactive>& r) { return !r || r.get() == &interactive; });
}

bool ShellPlayer::IsInInteractiveZone() const {
    // Looks at the references themselves, since a destroyed interactive may still have an entry.
    return std::any_of(activeInteractiveZones.begin(), activeInteractiveZones.end(),
                       [](const engine::Ref<Interactive>& r) { return static_cast<bool>(r); });
}
