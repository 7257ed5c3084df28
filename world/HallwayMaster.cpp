#include "world/HallwayMaster.h"

#include "engine/SceneStatics.h"

namespace {
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] { HallwayMaster::updates = 0; });
}  // namespace

void HallwayMaster::UpdateMasters() { ++updates; }
