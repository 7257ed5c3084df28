/*
 * Runs one practice session as a timed routine, looking the player up again after the wait because
 * he may be gone by then.
 */
#include "training/PracticeTraining.h"

#include "fighters/Player.h"
#include "training/GymSensei.h"

engine::Routine PracticeTraining::Train() {
    if (Player* player = Player::instance) player->Play("Stance");
    co_await engine::Seconds(SESSION_SECONDS);
    ++sessionsDone;
    if (Player* player = Player::instance) player->AddTrainingTicks(engine::Decimal(TICKS_PER_SESSION));
    if (GymSensei* master = GymSensei::instance) master->TrainingSuccess();
}
