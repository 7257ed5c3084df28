#include "items/ShopList.h"

#include "engine/SceneStatics.h"
#include "items/SoulOrbInShop.h"

namespace {
[[maybe_unused]] const bool STATICS_REGISTERED = engine::SceneStatics::Register([] {
    ShopList::refreshOnNextOpen = false;
    SoulOrbInShop::refreshes = 0;
});
}  // namespace
