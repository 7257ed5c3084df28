#pragma once
// The world-map zone menu: the panel a map dot opens, with one line per area of the zone and a row
// of stage buttons under each. The zone's layout and how far the player may go are the server's;
// the menu asks for each zone once and keeps the answer until told to forget it. An unlocked
// stage button moves the player there behind a fade to black and closes the map.
//
// The component sits on an object that stays active (its routines run there); `panel` is what is
// shown and hidden. The server and the combat screen move the player (StageTravel). Main thread
// only.
#include <map>
#include <string>

#include "engine/Color32.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"
#include "engine/TemplateOf.h"
#include "engine/Text.h"
#include "records/Stages.h"
#include "server/ZoneRecords.h"

class MapZoneMenu : public engine::Singleton<MapZoneMenu> {
public:
    // `instance` is the scene's menu; empty while none exists.

    // The endless planet patrol: its buttons read "GO" and lead to the furthest stage allowed.
    static constexpr int PLANET_PATROL_ZONE_ID = 6;
    static inline const std::string PLANET_PATROL_CAPTION = "GO";
    static constexpr float PLANET_PATROL_BUTTON_WIDTH = 100;
    static constexpr float PLANET_PATROL_LINE_RAISE = 5;
    static constexpr float PLANET_PATROL_BUTTON_DROP = 12;
    // Vertical distance between two area lines, in canvas units.
    static constexpr float Y_GAP = 40;
    // The stage is set up no sooner than this many seconds of game time after the fade began, so
    // a quick server never cuts the fade short.
    static constexpr double MIN_TRAVEL_SECONDS = 1.5;
    // The zone whose first area starts at stage 1 (its stage 0 is the prologue).
    static constexpr int FIRST_ZONE_ID = 1;

    // --- Scene-set.
    // Shown while the menu is open; the menu counts as open while it is active.
    engine::Ref<engine::Object> panel;
    // Covers the panel while a zone loads and while travelling.
    engine::Ref<engine::Object> loadingPanel;
    engine::SpritePtr mapDotInactiveImage;
    engine::SpritePtr mapDotActiveImage;
    engine::Color32 stageTextColorActive{255, 255, 255, 255};
    engine::Color32 stageTextColorInactive{120, 120, 120, 255};
    engine::Ref<engine::Text> zoneName;
    // Parent of the area lines.
    engine::Ref<engine::Object> dataHolder;
    // One area line: the area's name, with one stage button per possible stage as its first
    // children, in order; each button's caption is the first text on or under it.
    engine::TemplateOf<engine::Text> areaPrefab;
    engine::Ref<engine::Object> planetPatrolDescription;

    // --- State.
    // The line made from the template when the menu woke, kept hidden under the panel; its place
    // and scale are where every line is put.
    engine::Ref<engine::Text> areaTemplate;
    engine::Vec3 areaPrefabOriginalLocalPos;
    engine::Vec3 areaPrefabOriginalLocalScale{1, 1, 1};
    bool cameraStillFadingOut = false;
    double cameraStartedFadingOutTime = 0;
    std::map<int, server::Zone> cachedZones;
    engine::Ref<engine::Image> currentMapDot;
    // The zone shown; -1 while closed.
    int currentZoneId = -1;
    bool currentlyGoingToStage = false;

    // A map dot is being opened (the player is paused at the same moment): the hub's talking head
    // stops talking.
    static inline engine::Event<> onOpening;

    // Selects the dot and shows the zone: from the cache, else asked of the server. Ignored while
    // travelling.
    void Open(engine::Image* mapDot, int zoneId);
    // Hides the panel; the player stays paused (the map's own way back unpauses him).
    void Close();
    bool IsOpen() const;
    // Forget one zone (the stage progress does so on advancing) or all of them (a meditation).
    void ClearCacheForZone(int zoneId) { cachedZones.erase(zoneId); }
    void ClearAllZoneCache() { cachedZones.clear(); }
    // Builds the area lines of the zone.
    void PopulateWithZone(const server::Zone& zone);
    // A stage button's action: fade to black, ask the server to move the player, set the stage up.
    void GoToStage(int zoneId, int areaId, int stageId);

    void Awake() override;

private:
    engine::Routine FadeCameraOut();
    engine::Routine FadeInToStage(int zoneId, int areaId, int stageId, CombatStage stage);
    void ShowLine(engine::Text& line, const server::Zone& zone, const server::Area& area, float offset);
    void SetPanelActive(bool active);
};
