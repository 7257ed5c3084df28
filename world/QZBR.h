#pragma once
// The hub's talking head. This is the least form the world map needs so far: it stops talking when
// the zone menu opens. The hub fills in its speech and its moods.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Singleton.h"

class BaseQZBR : public engine::Component {
public:
    // Stops whatever it is saying.
    virtual void ShutUp() { ++shutUps; }
    // How often it was told to stop.
    int shutUps = 0;
};

class QZBR : public engine::Singleton<QZBR, engine::SingletonClaim::ON_WAKE, BaseQZBR> {
public:
    // `instance` is the hub's talking head; empty while none exists.

    // It falls silent when the world map's zone menu opens.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Event<>::Id zoneMenuListener_ = 0;
};
