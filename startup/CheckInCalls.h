#pragma once
// The check-in loads the player's whole state from the server: at start-up, on every resume and
// when the player claims offline progress. It touches every subsystem, so it lives here, above
// them all. One check-in is a routine on the server client: the call, the version gate, the
// reply applied, then the daily reward, the offline-progress screen and the warnings screen, and
// only then the caller's then.
//
// Every attempt ends in exactly one way: a failed call (an error, a time-out or a request that
// could not start) runs onFailure and offers a retry while attempts remain; an applied reply runs
// then once every screen has closed; a version refusal or a reply that cannot be read shows an
// alert, applies nothing and runs neither.
//
// The scene's services carry one: it also resumes the game with a check-in when the app comes
// back, and gives the story's changes their effects on the hub.
#include <functional>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Singleton.h"
#include "progression/OfflineProgressScreen.h"
#include "server/CloudHelper.h"

class CheckInCalls : public engine::Singleton<CheckInCalls>, public OfflineClaim {
public:
    using Callback = CloudHelper::Callback;
    using CheckInResponseData = CloudHelper::CheckInResponseData;
    using OfflineProgressChoice = CloudHelper::OfflineProgressChoice;
    using StoryState = CloudHelper::StoryState;

    using CheckInThen = std::function<void(const CheckInResponseData&)>;
    // A fresh check-in: attempt 1, no failure callback. The start screen calls it after the log-in.
    static void CheckIn(CheckInThen then, OfflineProgressChoice choice);
    static void CheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber, Callback onFailure);
    // The routine itself, unstarted; callers start it on the server client.
    static engine::Routine _DoCheckIn(CheckInThen then, OfflineProgressChoice choice, int attemptNumber,
                                      Callback onFailure);
    // A check-in for a game that comes back. Declined (onFailure at once, no call) while another
    // resume runs or the dream level forbids it. A reply the game refuses (another version, a
    // record it cannot read) runs onRefused (may be empty) and neither of the others. The server
    // client's isResumingGame is cleared however it ends.
    static void ResumeGame(CheckInThen then, std::function<void()> onFailure, std::function<void()> onRefused = {});

    // Applies a read reply to the player, the combat screen and the server client's values, and
    // gives the caller's part of it.
    static CheckInResponseData ApplyCheckInReply(const CloudHelper::CheckInReply& reply);
    // Both: reads the reply and applies it. A reply that cannot be read throws and changes nothing.
    static CheckInResponseData UpdatePlayerStateFromCheckInData(const platform::Json& json);

    // Claims the chosen offline progress through a check-in; inside a resume it also brings the
    // running game in line with what was gained.
    static void ApplyOfflineProgress(Callback then, OfflineProgressChoice offlineChoice, Callback onFailure);
    // Restarts the running planet-patrol stage with full vitals.
    static engine::Routine ResetPlanetPatrolStage();

    // Scene-set: the hub's hanging map, with a child "Cover" and an Interactive. It opens once the
    // story has begun.
    engine::Ref<engine::Object> hangingMap;
    void EnableHangingMap();
    void DisableHangingMap();

    // The offline-progress screen's claim: the check-in again with the choice.
    void ClaimOfflineProgress(OfflineProgressChoice choice, std::function<void()> then,
                              std::function<void()> onFailure) override {
        ApplyOfflineProgress(std::move(then), choice, std::move(onFailure));
    }
    void Awake() override;
    void OnDestroy() override;

private:
    // The story's effects on the hub: the shopkeeper starts his lines over (not on the first
    // load), the hanging map opens or closes, the hallway masters take their places.
    void OnStoryStateChanged(StoryState previous, StoryState ss);

    engine::Event<StoryState, StoryState>::Id storyListener_ = 0;
    engine::Event<float>::Id resumedListener_ = 0;
};
