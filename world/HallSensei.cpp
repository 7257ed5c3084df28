#include "world/HallSensei.h"

void HallSensei::LoadState(int senseiState) {
    if (!instance) return;
    instance->state = senseiState;
    ++instance->loads;
}
