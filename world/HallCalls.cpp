#include "world/HallCalls.h"

#include <string>

#include "engine/Log.h"
#include "engine/SceneStatics.h"
#include "fighters/Player.h"
#include "server/CloudHelper.h"
#include "server/ServerWait.h"

namespace {

std::deque<SenseiState> waiting;
// Which series of calls is current; one from a scene that is gone answers nothing.
int generation = 0;

[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    waiting.clear();
    ++generation;
});

}  // namespace

const std::deque<SenseiState>& HallCalls::Waiting() { return waiting; }

void HallCalls::SendSenseiState(SenseiState state) {
    // The player's copy moves with the step at once, as the server will have it: what reads it
    // meanwhile (the inventory hands over the starting gi and belt at the gear check) sees the
    // step the player is at, not the one of the last check-in.
    if (Player* player = Player::instance) player->senseiState = static_cast<int>(state);
    waiting.push_back(state);
    if (waiting.size() == 1) SendFirst();
}

void HallCalls::SendFirst() {
    if (waiting.empty()) return;
    const SenseiState state = waiting.front();
    const int series = generation;
    auto next = [series] {
        if (series != generation || waiting.empty()) return;
        waiting.pop_front();
        SendFirst();
    };
    auto again = [series, state] {
        if (series != generation) return;
        engine::Log::Warning("HallCalls: The sensei's state " + std::to_string(static_cast<int>(state)) +
                             " did not reach the server; sending it again");
        ServerWait::After(RETRY_SECONDS, [series] {
            if (series == generation) SendFirst();
        });
    };
    auto refused = [series, state, next] {
        if (series != generation) return;
        engine::Log::Error("HallCalls: The server refused the sensei's state " +
                           std::to_string(static_cast<int>(state)));
        next();
    };
    CloudHelper::UpdateSenseiState(state, next, again, refused);
}
