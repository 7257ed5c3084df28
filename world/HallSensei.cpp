#include "world/HallSensei.h"

#include <string>

#include "engine/Log.h"

void HallSensei::LoadState(int senseiState) {
    engine::Log::Info("HallSensei: Loading state " + std::to_string(senseiState));
    if (!instance) return;
    instance->state = senseiState;
    ++instance->loads;
}
