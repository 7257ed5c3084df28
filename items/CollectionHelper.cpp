#include "items/CollectionHelper.h"

#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/SceneStatics.h"

namespace {

std::unique_ptr<CollectionHelper> model;

[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    model.reset();
});

}  // namespace

CollectionHelper& CollectionHelper::GetInstance() {
    if (!model) model = std::make_unique<CollectionHelper>();
    return *model;
}

void CollectionHelper::AddCollectible(Player::CollectionType type, int index) {
    if (index < 0 || index >= 5) {
        engine::Log::Error("CollectionHelper: No collectible " + std::to_string(index) + " in set " +
                           std::to_string(static_cast<int>(type)));
        return;
    }
    if (!Player::instance) return;
    ++Player::instance->collections.collectibles[type][static_cast<std::size_t>(index)];
    ++added;
}
