/*
 * Hands a tapped map dot's image and zone to the scene's zone menu, or logs an error when there is
 * none.
 */
#include "shell/MapZoneButton.h"

#include "engine/Log.h"
#include "shell/MapZoneMenu.h"

void MapZoneButton::OnClick() {
    if (!MapZoneMenu::instance) {
        engine::Log::Error("MapZoneButton: there is no zone menu to open");
        return;
    }
    MapZoneMenu::instance->Open(dotImage.get(), zoneId);
}
