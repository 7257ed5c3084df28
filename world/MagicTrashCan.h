#pragma once
// The hall's magic trash can, into which secret collectibles materialise. This is the least form
// the shopkeeper needs so far: a collectible given to it waits here (one at a time) for the
// player. The glow, the pick-up and the server's registration come with the can itself.
#include <optional>

#include "engine/Event.h"
#include "engine/Singleton.h"
#include "records/Collections.h"

class MagicTrashCan : public engine::Singleton<MagicTrashCan> {
public:
    // The set whose next piece waits in the can.
    std::optional<CollectionType> pending;

    // A piece of the set appears in the can, unless one waits already.
    void AddCollectible(CollectionType type);

    // The shopkeeper's new lines can make one appear.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<CollectionType>::Id shopkeeperListener_ = 0;
};
