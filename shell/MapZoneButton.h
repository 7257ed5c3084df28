#pragma once
// A zone's dot on the world map: tapping it opens the zone menu on that zone.
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Ref.h"

class MapZoneButton : public engine::Component {
public:
    // Scene-set: the dot's image and the zone it stands for.
    engine::Ref<engine::Image> dotImage;
    int zoneId = 0;

    // Bound to the dot's button.
    void OnClick();
};
