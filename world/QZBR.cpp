#include "world/QZBR.h"

#include "engine/Ref.h"
#include "shell/MapZoneMenu.h"

void QZBR::Awake() {
    const engine::Ref<QZBR> self(this);
    zoneMenuListener_ = MapZoneMenu::onOpening.Add([self] {
        if (self) self->ShutUp();
    });
}

void QZBR::OnDestroy() { MapZoneMenu::onOpening.Remove(zoneMenuListener_); }
