#include "training/TrainingDoor.h"

#include "engine/SceneStatics.h"

namespace {
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    TrainingDoor::isPlayerInTrainingRoom = false;
    TrainingDoor::doOnNextExit = nullptr;
    TrainingDoor::lastLeaveGymTime = 0;
});
}  // namespace
