/*
 * Activates a scene-set list of objects in one pass; an entry that is gone is logged and skipped,
 * so the rest still open.
 */
#include "startup/EnableTheseOnStart.h"

#include "engine/Log.h"

void EnableTheseOnStart::Start() {
    for (const engine::Ref<engine::Object>& target : transforms) {
        if (!target) {
            engine::Log::Error("EnableTheseOnStart: An object to enable is gone");
            continue;
        }
        engine::Log::Info("EnableTheseOnStart: Enabling " + target->name());
        target->SetActive(true);
    }
    SetEnabled(false);
}
