#include "training/GymSensei.h"

#include "fighters/Player.h"
#include "server/CloudHelper.h"

void GymSensei::FlushLevelUpsEvent() {
    if (levelOnEnteringGym <= 0 || !Player::instance) return;
    const int level = Player::instance->level;
    if (level <= levelOnEnteringGym) return;
    CloudHelper::OnLevelUp(level - levelOnEnteringGym);
    levelOnEnteringGym = level;
}
