#pragma once
// Watches the box collider on its object and tells its subscribers when a collider of its mask
// comes into the box (true) or the last one leaves it (false). It tests the overlap every frame;
// its state starts false, so a player already inside when the zone starts gives an enter on the
// first frame.
//
// Subscribers may subscribe and unsubscribe while they are being told (logged with a warning):
// one added during a pass is told from the next change on, one removed during a pass is not told
// again, and the rest of the pass goes on.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/Collider2D.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Physics2D.h"
#include "engine/Ref.h"

class TriggerZone : public engine::Component {
public:
    using OnZoneUpdate = std::function<void(bool isZoneActive)>;
    // 0 is never a subscription.
    using SubscriberId = engine::Event<bool>::Id;

    static constexpr const char* SUBSCRIBED_DURING_PASS =
        "TriggerZone had a Subscriber added while it was in the middle of processing subscribers";
    static constexpr const char* UNSUBSCRIBED_DURING_PASS =
        "TriggerZone had a Subscriber removed while it was in the middle of processing subscribers; this probably "
        "means that the on zone enter or leave code actually caused something to unsubscribe, modifying the "
        "collection while we're processing it. This may be fine depending on the circumstance, but observe "
        "carefully.";

    // Layers whose colliders count; nothing is taken as the layer "Player" when the zone starts.
    std::uint32_t mask = engine::LayerMask::NOTHING;
    // Some counted collider overlapped the box at the last test.
    bool isZoneActive = false;
    engine::ContactFilter2D contactFilter;
    // One hit is enough; emptied after each test.
    std::array<engine::Collider2D*, 1> colliderResults{};
    engine::Ref<engine::BoxCollider2D> collider;
    // True while subscribers are being told.
    bool processingSubscribers = false;

    // Subscribers are told in subscription order.
    SubscriberId Subscribe(OnZoneUpdate zoneUpdate);
    void Unsubscribe(SubscriberId id);
    std::size_t SubscriberCount() const { return subscribers_.Count(); }

    void Start() override;
    void Update() override;

private:
    engine::Event<bool> subscribers_;
    bool reportedMissingCollider_ = false;
};
