#pragma once
// The use of a consumable as the player makes it: the server client sends it and reads the reply,
// and this applies what it read to the player.
#include <functional>

#include "engine/Event.h"
#include "records/Consumable.h"
#include "server/CloudHelper.h"

class ConsumableCalls {
public:
    // A consumable the server accepted the use of, by kind; the achievement tracker counts the
    // stamina pills.
    static inline engine::Event<Consumable::Type> onUsed;

    // Uses one consumable (the caller has taken it off the stack). The consumables and a raised
    // revivance track always apply; on success the buff's end time, then `then`, then the rank.
    static void UseConsumable(const Consumable& c, std::function<void(bool success)> then, CloudHelper::Callback onError);
};
