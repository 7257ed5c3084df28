/*
 * Shows a zone's areas and stage buttons on the world map and takes the player to the stage
 * chosen. Open fills the panel from cachedZones or from a server reply, and PopulateWithZone
 * builds one line per area, whose unlocked buttons call GoToStage. GoToStage starts a fade and a
 * server request side by side; once both are done, FadeInToStage enters the stage, closes the menu
 * and unpauses the player. Two fields tie the steps together: currentZoneId tells a reply whether
 * its zone is still wanted, and currentlyGoingToStage blocks Open and further stage taps during
 * travel.
 */
#include "shell/MapZoneMenu.h"

#include <string>

#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "engine/RichText.h"
#include "engine/Time.h"
#include "engine/UIRect.h"
#include "server/CloudHelper.h"
#include "shell/Game.h"
#include "shell/ShellPlayer.h"
#include "shell/StageTravel.h"

namespace {

// The value is not read; initialising it registers the clearing of onOpening, a static event that
// would otherwise keep its listeners beyond the scene they belong to.
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { MapZoneMenu::onOpening.Clear(); });

void SetActive(const engine::Ref<engine::Object>& object, bool active) {
    if (object) object->SetActive(active);
}

engine::Text* CaptionOf(engine::Object& button) { return button.GetComponentInChildren<engine::Text>(true); }

}  // namespace

void MapZoneMenu::Awake() {
    // The template lives under the panel itself, so clearing the lines never destroys it.
    engine::Transform* parent = panel ? &panel->transform() : &transform();
    if (areaPrefab) {
        areaTemplate = areaPrefab.Instantiate(scene(), parent);
        if (areaTemplate) {
            // Read before the first line is built, since ShowLine places each line from these two
            // values; without a template they keep the header's defaults.
            areaPrefabOriginalLocalPos = areaTemplate->transform().localPosition();
            areaPrefabOriginalLocalScale = areaTemplate->transform().localScale();
            areaTemplate->object().SetActive(false);
        }
    }
    SetPanelActive(false);
}

bool MapZoneMenu::IsOpen() const { return panel ? panel->activeSelf() : false; }

void MapZoneMenu::SetPanelActive(bool active) {
    if (panel) panel->SetActive(active);
}

void MapZoneMenu::Open(engine::Image* mapDot, int zoneId) {
    if (currentlyGoingToStage) return;
    if (ShellPlayer::current) ShellPlayer::current->PausePlayer();
    onOpening();

    if (currentMapDot) currentMapDot->sprite = mapDotInactiveImage;
    currentMapDot = mapDot;
    if (currentMapDot) currentMapDot->sprite = mapDotActiveImage;

    SetPanelActive(true);
    // The zone is already shown or still loading, so its lines or its pending request serve and
    // nothing is asked twice. Close sets the id to -1, so reopening a zone passes this check and
    // builds it again.
    if (zoneId == currentZoneId) return;

    SetActive(planetPatrolDescription, false);
    currentZoneId = zoneId;

    if (auto cached = cachedZones.find(zoneId); cached != cachedZones.end()) {
        PopulateWithZone(cached->second);
        return;
    }

    SetActive(loadingPanel, true);
    if (zoneName) zoneName->text = "";
    const engine::Ref<MapZoneMenu> self(this);
    CloudHelper::GetZoneDetails(
        zoneId,
        [self, zoneId](const server::Zone& zone) {
            if (!self) return;
            // Kept under the id asked for; shown only if that zone is still the one open, so a
            // late reply for another zone (or for a closed menu) changes nothing on screen.
            self->cachedZones[zoneId] = zone;
            if (self->currentZoneId == zoneId) self->PopulateWithZone(zone);
        },
        [self, zoneId] {
            if (!self || self->currentZoneId != zoneId) return;
            // The player can tap the dot again to ask once more.
            engine::Log::Warning("MapZoneMenu: zone " + std::to_string(zoneId) + " could not be loaded");
            // Without this reset the check in Open would take the next tap on the dot for the zone
            // already shown and return early.
            self->currentZoneId = -1;
            SetActive(self->loadingPanel, false);
        });
}

void MapZoneMenu::Close() {
    currentZoneId = -1;
    SetPanelActive(false);
    if (currentMapDot) currentMapDot->sprite = mapDotInactiveImage;
}

void MapZoneMenu::PopulateWithZone(const server::Zone& zone) {
    if (dataHolder) Game::DestroyChildren(dataHolder->transform());
    // Names come from the server: never read as markup.
    if (zoneName) zoneName->text = engine::RichText::Escape(zone.name);

    float offset = 0;
    for (const server::Area& area : zone.areas) {
        engine::Text* line = dataHolder ? areaPrefab.Instantiate(scene(), &dataHolder->transform()) : nullptr;
        if (line) ShowLine(*line, zone, area, offset);
        // Lines step downwards by Y_GAP: the first sits at the template's place, the third 80
        // units below it.
        offset += Y_GAP;
    }
    SetActive(loadingPanel, false);
}

void MapZoneMenu::ShowLine(engine::Text& line, const server::Zone& zone, const server::Area& area, float offset) {
    const bool planetPatrol = zone.id == PLANET_PATROL_ZONE_ID;
    // The first zone's first area starts at stage 1: its buttons lead one stage further on, and
    // the last one, which would lead past the end, is not offered.
    const bool skipsPrologue = zone.id == FIRST_ZONE_ID && area.id == 0;

    line.object().SetActive(true);
    line.text = engine::RichText::Escape(area.name);
    line.transform().SetLocalPosition(areaPrefabOriginalLocalPos - engine::Vec3{0, offset, 0});
    line.transform().SetLocalScale(areaPrefabOriginalLocalScale);

    engine::Transform& lineTransform = line.transform();
    for (int i = 0; i < area.stageCount; ++i) {
        if (i >= lineTransform.childCount()) {
            engine::Log::Error("MapZoneMenu: area " + std::to_string(area.id) + " has " +
                               std::to_string(area.stageCount) + " stages, more than the line has buttons");
            break;
        }
        engine::Object& buttonObject = lineTransform.GetChild(i)->object();
        auto* button = buttonObject.GetComponent<engine::Button>();
        engine::Text* caption = CaptionOf(buttonObject);
        buttonObject.SetActive(true);

        // allowUpTo is inclusive: at 2, buttons 0, 1 and 2 are unlocked, while 3 and up stay
        // visible but grey and are given no action.
        if (i > area.allowUpTo) {
            if (caption) caption->color = stageTextColorInactive.ToColor();
            continue;
        }
        int stage = i;
        if (planetPatrol) stage = area.allowUpTo;
        if (skipsPrologue) {
            stage = i + 1;
            // With five stages all unlocked, buttons 0 to 3 lead to stages 1 to 4, and button 4,
            // which would ask for stage 5, is hidden.
            if (i == area.stageCount - 1) {
                buttonObject.SetActive(false);
                continue;
            }
        }

        if (caption) caption->color = stageTextColorActive.ToColor();
        if (button) {
            // A fresh event drops whatever handlers the copied button came with, so a tap runs
            // just the one added below.
            button->onClick = engine::Event<>();
            const engine::Ref<MapZoneMenu> self(this);
            // The ids are copied because the handler outlives this call, and the zone behind the
            // references may have left the cache by the time of the tap.
            const int zoneId = zone.id;
            const int areaId = area.id;
            button->onClick.Add([self, zoneId, areaId, stage] {
                if (self) self->GoToStage(zoneId, areaId, stage);
            });
        }

        if (planetPatrol) {
            SetActive(planetPatrolDescription, true);
            if (auto* rect = buttonObject.GetComponent<engine::UIRect>()) rect->size.x = PLANET_PATROL_BUTTON_WIDTH;
            if (caption) caption->text = PLANET_PATROL_CAPTION;
            lineTransform.SetLocalPosition(lineTransform.localPosition() + engine::Vec3{0, PLANET_PATROL_LINE_RAISE, 0});
            buttonObject.transform().SetLocalPosition(buttonObject.transform().localPosition() -
                                                      engine::Vec3{0, PLANET_PATROL_BUTTON_DROP, 0});
        }
    }
}

void MapZoneMenu::GoToStage(int zoneId, int areaId, int stageId) {
    if (currentlyGoingToStage) return;
    // Without a combat screen there is no stage to arrive at; the screen is not blacked out for it.
    if (!StageTravel::current) {
        engine::Log::Error("MapZoneMenu: there is no combat screen to travel to the stage with");
        return;
    }
    SetActive(loadingPanel, true);
    // Set before the request goes out: the reply is dropped unless travel is under way, and a
    // second tap returns at the top.
    currentlyGoingToStage = true;
    StartRoutine(FadeCameraOut());

    const engine::Ref<MapZoneMenu> self(this);
    StageTravel::current->RequestStage(zoneId, areaId, stageId, [self, zoneId, areaId, stageId](const CombatStage& stage) {
        if (!self || !self->currentlyGoingToStage) return;
        self->StartRoutine(self->FadeInToStage(zoneId, areaId, stageId, stage));
    });
}

engine::Routine MapZoneMenu::FadeCameraOut() {
    cameraStartedFadingOutTime = engine::Time::time();
    cameraStillFadingOut = true;
    if (Game::instance) co_await Game::instance->FadeCameraOut();
    cameraStillFadingOut = false;
}

engine::Routine MapZoneMenu::FadeInToStage(int zoneId, int areaId, int stageId, CombatStage stage) {
    // The routine runs on this component, so it ends with it: `this` is alive after every wait.
    co_await engine::Until([this] {
        return !cameraStillFadingOut && engine::Time::time() - cameraStartedFadingOutTime >= MIN_TRAVEL_SECONDS;
    });
    // Checked again after the wait, since a repeated reply may have started another routine that
    // has already arrived.
    if (!currentlyGoingToStage) co_return;
    currentlyGoingToStage = false;
    // The stage is entered before the fade back in begins, so the change happens behind the black
    // screen.
    if (StageTravel::current) StageTravel::current->EnterStage(zoneId, areaId, stageId, std::move(stage));
    if (Game::instance) Game::instance->FadeCameraIn();
    Close();
    SetActive(loadingPanel, false);
    // Undoes the pause made in Open; Close leaves the player paused, so it has to happen here.
    if (ShellPlayer::current) ShellPlayer::current->UnpausePlayer();
    if (Game::instance) Game::instance->CloseWorldMap();
}
