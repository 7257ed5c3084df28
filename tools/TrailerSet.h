#pragma once
// The trailer helper's set: the villain's close-up picture, the farm backdrop with the small
// villain figure in front of it, and the words of the farm beat. The props stay put away in
// ordinary play. When a developer sets a beat off, the set sees the trigger before the helper
// acts on it (input phase), stands the beat's props where the main camera looks, gives the helper
// world start and end x values around the camera's x, and shows them; once the beat's slide is
// over it puts them away again. The helper's beats themselves are left as they are: they slide
// the props from their world start x towards their world end x.
#include <numeric>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tools/TrailerHelper.h"

class TrailerSet : public engine::Component {
public:
    // Where each beat's props stand, from the camera's x and y.
    static constexpr float CLOSEUP_START_FROM_CAMERA = 60;
    static constexpr float CLOSEUP_END_FROM_CAMERA = 25;
    static constexpr float CLOSEUP_HEIGHT_FROM_CAMERA = 0;
    static constexpr float FARM_START_FROM_CAMERA = 40;
    static constexpr float FARM_END_FROM_CAMERA = -40;
    static constexpr float FARM_HEIGHT_FROM_CAMERA = 16;

    // The laugh lasts as long as its frame changes.
    static constexpr float LAUGH_SECONDS =
        std::accumulate(TrailerHelper::LAUGH_WAITS.begin(), TrailerHelper::LAUGH_WAITS.end(), 0.0f);

    engine::Ref<TrailerHelper> helper;
    engine::Ref<engine::Object> closeup;
    engine::Ref<engine::Object> farm;

    void EarlyUpdate() override;
    void Update() override;

    bool closeupShown() const { return closeupHideAt_ >= 0; }
    bool farmShown() const { return farmHideAt_ >= 0; }

private:
    // Stands the prop at (camera x + startFromCamera, camera y + heightFromCamera), shows it and
    // keeps it out until hideAfter seconds of game time from now (a replay keeps it out longer).
    void StandAtCamera(engine::Object& prop, float startFromCamera, float heightFromCamera, float hideAfter,
                       double& hideAt);
    static void PutAwayWhenDone(const engine::Ref<engine::Object>& prop, double& hideAt, const char* what);

    double closeupHideAt_ = -1;
    double farmHideAt_ = -1;
};
