/*
 * Turns a player's entry, exit and button presses into sessions of the current exercise. On an
 * auto-start spot, OnZoneUpdate starts WaitAndTrain, which repeats the stamina wait, the rest gap
 * and DoTraining until EndStay stops it; on a manual spot Update keeps the option current and
 * ManuallyStartTraining runs DoTraining once. The flags stayOn_, inSession_ and sessionRestores_
 * record what is under way, so that OnDisable knows how much there is to undo.
 */
#include "training/BeginTrainingZone.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "fighters/Player.h"

Player* BeginTrainingZone::CurrentPlayer() { return Player::instance; }

bool BeginTrainingZone::ZoneActive() const {
    const TriggerZone* zone = triggerZone.get();
    return zone && zone->isZoneActive;
}

Interactive* BeginTrainingZone::TakeInteractive() {
    if (!interactive) interactive = GetComponent<Interactive>();
    return interactive.get();
}

void BeginTrainingZone::Start() {
    if (TrainingMethod* method = defaultTrainingMethod.get()) SetTrainingMethod(method);
    triggerZone = GetComponent<TriggerZone>();
    if (TriggerZone* zone = triggerZone.get()) {
        // The callback holds a Ref instead of a bare this, and checks it on each call, because the
        // zone may still report after this component is gone.
        const engine::Ref<BeginTrainingZone> self(this);
        subscription_ = zone->Subscribe([self](bool active) {
            if (BeginTrainingZone* spot = self.get()) spot->OnZoneUpdate(active);
        });
    } else {
        engine::Log::Error("BeginTrainingZone on " + object().name() + " has no trigger zone");
    }
}

// A null method is allowed: the old exercise is still switched off and the start option is
// disabled.
void BeginTrainingZone::SetTrainingMethod(TrainingMethod* method) {
    if (TrainingMethod* old = trainingMethod.get(); old && old->object().activeSelf()) {
        old->object().SetActive(false);
    }
    trainingMethod = method;
    if (method) method->object().SetActive(true);
    if (Interactive* own = TakeInteractive()) own->SetEnabled(method && !method->IsAutoStart());
    earliestStartTimeForNextSession = 0;
}

// For a manual exercise only entry is handled; leaving changes nothing here.
void BeginTrainingZone::OnZoneUpdate(bool isActive) {
    TrainingMethod* method = trainingMethod.get();
    if (!method) return;
    if (method->IsAutoStart()) {
        if (isActive) {
            if (!method->OverrideStateMachine()) {
                if (Player* player = CurrentPlayer()) player->CreateTrainingMatStateMachine();
            }
            stayOn_ = true;
            StartRoutine(WaitAndTrain());
        } else {
            EndStay();
        }
    } else if (isActive) {
        UpdateInteractiveStartButton();
    }
}

// Stopping the routines comes first and means DoTraining never reaches its own ending, so the
// flags, the controls and the exercise's Reset have to be dealt with here.
void BeginTrainingZone::EndStay() {
    StopAllRoutines();
    stayOn_ = false;
    inSession_ = false;
    if (Player* player = CurrentPlayer()) player->CreateCombatStateMachine();
    if (TrainingMethod* method = trainingMethod.get()) method->Reset();
}

void BeginTrainingZone::OnDisable() {
    // The stay is checked before the session because an auto-start session sets inSession_ too,
    // and EndStay already covers both.
    if (stayOn_) {
        EndStay();
        return;
    }
    if (inSession_) {
        // The session's routine dies with the spot; do what its end would have done.
        inSession_ = false;
        if (sessionRestores_) {
            if (Player* player = CurrentPlayer()) {
                player->Unpause();
                player->CreateCombatStateMachine();
            }
        }
        if (TrainingMethod* method = trainingMethod.get()) method->Reset();
    }
}

void BeginTrainingZone::Update() {
    TrainingMethod* method = trainingMethod.get();
    // Polled each frame, since stamina and the rest gap change without any zone event.
    if (ZoneActive() && method && !method->IsAutoStart()) UpdateInteractiveStartButton();
}

void BeginTrainingZone::UpdateInteractiveStartButton() {
    TrainingMethod* method = trainingMethod.get();
    Interactive* own = TakeInteractive();
    Player* player = CurrentPlayer();
    if (!method || !own) return;
    const bool available = player && player->HasSufficientStamina(method->GetRequiredStamina()) &&
                           engine::Time::time() >= earliestStartTimeForNextSession;
    if (available == own->AEnabled) return;
    own->AEnabled = available;
    own->Reset();
}

// Stamina and the rest gap are not checked here; the availability set on the A option is what
// reflects them.
void BeginTrainingZone::ManuallyStartTraining() {
    TrainingMethod* method = trainingMethod.get();
    if (!method) return;
    if (!method->OverrideStateMachine()) {
        if (Player* player = CurrentPlayer()) player->CreateTrainingMatStateMachine();
    }
    method->Reset();
    StartRoutine(DoTraining(true));
}

engine::Routine BeginTrainingZone::WaitAndTrain() {
    while (ZoneActive()) {
        co_await WaitForStamina();
        co_await WaitUntilNextSessionAvailable();
        // Passes false so that the training controls last from one session to the next; EndStay
        // gives the combat controls back.
        co_await DoTraining(false);
    }
}

engine::Routine BeginTrainingZone::WaitForStamina() {
    TrainingMethod* method = trainingMethod.get();
    Player* player = CurrentPlayer();
    if (!method || !player) co_return;
    const engine::Ref<Player> held(player);
    // A wounded player's stamina ceiling is lower; he can still train up to it.
    const float needed = std::min(method->GetRequiredStamina(), player->GetEffectiveMaxStamina());
    while (ZoneActive() && held && held->stamina < needed) {
        held->Play(EXHAUSTED_ANIM);
        held->OpenMouth();
        co_await engine::NextFrame();
    }
    if (held) held->CloseMouth();
}

engine::Routine BeginTrainingZone::WaitUntilNextSessionAvailable() {
    const double now = engine::Time::time();
    if (earliestStartTimeForNextSession <= now) co_return;
    if (Player* player = CurrentPlayer()) player->Play(STANCE_ANIM);
    // The wait is worked out once: a start time of 12 seen at 9.5 gives 2.5 seconds, and later
    // changes to the start time do not alter it.
    co_await engine::Seconds(earliestStartTimeForNextSession - now);
}

engine::Routine BeginTrainingZone::DoTraining(bool restoreStateMachineAfter) {
    // The session keeps its own Ref, so a switch of exercise midway cannot redirect it, and tests
    // it again after each wait because the exercise may be gone by then.
    const engine::Ref<TrainingMethod> method = trainingMethod;
    if (!method) co_return;
    inSession_ = true;
    sessionRestores_ = restoreStateMachineAfter;
    if (Interactive* own = TakeInteractive()) own->SetEnabled(false);
    co_await method->Train();
    if (!method) {
        inSession_ = false;
        co_return;
    }
    // The gap counts from the end of Train, before the pause, so a gap of 2 seconds has 1.5 left
    // once the half-second pause is over.
    earliestStartTimeForNextSession = engine::Time::time() + method->GetMinTimeBetweenSessions();
    co_await engine::Seconds(PAUSE_AFTER_SESSION);
    inSession_ = false;
    if (!method) co_return;
    method->Reset();
    if (Interactive* own = TakeInteractive()) own->SetEnabled(!method->IsAutoStart());
    if (restoreStateMachineAfter) {
        if (Player* player = CurrentPlayer()) {
            player->Unpause();
            player->CreateCombatStateMachine();
        }
    }
}
