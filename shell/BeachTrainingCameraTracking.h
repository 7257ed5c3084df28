#pragma once
// The camera of the underwater beach training. While enabled, the camera follower is off and the
// camera keeps the player idealDistanceBetweenPlayerAndRightEdgeOfCamera units from the view's
// right edge, never showing beyond the two edge markers; the player wears a snorkel with bubbles
// rising from it and faces left.
#include <functional>

#include "engine/AssetCatalog.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/TemplateOf.h"

class BeachTrainingCameraTracking : public engine::Component {
public:
    static constexpr int SNORKEL_SORT_ORDER = 25;

    // Scene-set: the bubbles template (a particle system) and the two edge markers.
    engine::TemplateOf<engine::ParticleSystem> bubblesPrefab;
    float idealDistanceBetweenPlayerAndRightEdgeOfCamera = 40;
    engine::Ref<engine::Object> leftEdge;
    engine::Ref<engine::Object> rightEdge;
    // The range of camera x that keeps the view between the markers; taken when it starts.
    float minX = 0;
    float maxX = 0;
    // Scene-set: makes the snorkel piece (an equipment piece of the snorkel type, drawn at the
    // given sort order). The item code makes pieces, and it sits above the shell.
    std::function<engine::Component*(int sortOrder)> makeSnorkel;
    // The snorkel piece while enabled.
    engine::Ref<engine::Component> snorkel;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
};
