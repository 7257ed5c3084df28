#pragma once
// A door: an interactive object whose A option ("Enter") takes the player through a scene change
// to transportTo. A closed door shows its closed sprite and a greyed option. Callers set isOpen
// and call UpdateState. The training door of the gym derives from it.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "shell/Interactive.h"
#include "kit/Jukebox.h"

class Door : public engine::Component {
public:
    static constexpr const char* ENTER_LABEL = "Enter";

    engine::Ref<engine::SpriteRenderer> renderer;
    bool isOpen = true;
    // Where the player comes out.
    engine::Ref<engine::Object> transportTo;
    engine::SpritePtr closedSprite, openSprite;
    // Play song on arrival.
    bool changeSong = false;
    Jukebox::Song song = Jukebox::Song::NONE;
    // Run on arrival, behind the black.
    engine::Event<> onEnter;
    engine::Ref<Interactive> interactive;

    // The door's start step: takes its renderer and interactive, makes the A option enter this
    // door (through EnterDoor, so a derived door's override runs), then UpdateState.
    virtual void DoorStart();
    // Shows the open or closed sprite, enables or greys the A option and rebuilds the overlay.
    virtual void UpdateState();
    // Ignored while the camera fade overlay is visible. Otherwise the player stands idle and a
    // scene change takes him to transportTo; behind the black the song starts (with changeSong)
    // and onEnter runs.
    virtual void EnterDoor();

    void Start() final { DoorStart(); }
};
