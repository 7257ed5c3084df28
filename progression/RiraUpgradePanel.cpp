#include "progression/RiraUpgradePanel.h"

#include "engine/SceneStatics.h"

namespace {
[[maybe_unused]] const bool STATICS_REGISTERED =
    engine::SceneStatics::Register([] { RiraUpgradePanel::RIRA_UPGRADES.clear(); });
}  // namespace
