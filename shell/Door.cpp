/*
 * Connects an Interactive's A press to a scene change. DoorStart fetches the components and
 * installs the press action, UpdateState passes isOpen on to them, and EnterDoor gives Game the
 * destination together with an arrival event. Both callbacks hold a Ref instead of a bare pointer
 * and test it when they run, because the door may be gone by then.
 */
#include "shell/Door.h"

#include "engine/Log.h"
#include "shell/Game.h"
#include "shell/ShellPlayer.h"

void Door::DoorStart() {
    renderer = GetComponent<engine::SpriteRenderer>();
    interactive = GetComponent<Interactive>();
    if (Interactive* own = interactive.get()) {
        own->ALabel = ENTER_LABEL;
        const engine::Ref<Door> self(this);
        engine::Event<> enter;
        enter.Add([self] {
            if (Door* door = self.get()) door->EnterDoor();
        });
        // Assigned, not added to, so whatever actions OnAPress held before are replaced.
        own->OnAPress = std::move(enter);
    } else {
        engine::Log::Error("Door on " + object().name() + " has no interactive");
    }
    UpdateState();
}

void Door::UpdateState() {
    if (engine::SpriteRenderer* r = renderer.get()) r->sprite = isOpen ? openSprite : closedSprite;
    if (Interactive* own = interactive.get()) {
        own->AEnabled = isOpen;
        // Comes after AEnabled is set, so that the rebuilt overlay shows the new value.
        own->Reset();
    }
}

void Door::EnterDoor() {
    Game* game = Game::instance;
    if (!game) {
        engine::Log::Error("Door: there is no Game to change scenes with");
        return;
    }
    // A door cannot be entered twice, nor during a fade.
    if (game->IsFadingInOrOut()) return;
    engine::Object* destination = transportTo.get();
    // Tested before the player or the screen is touched, so a door without a destination changes
    // nothing.
    if (!destination) {
        engine::Log::Error("Door on " + object().name() + " leads nowhere");
        return;
    }
    if (ShellPlayer* player = ShellPlayer::current) player->PlayIdleAnimation();
    const engine::Ref<Door> self(this);
    engine::Event<> arrive;
    // SceneChangeRoutine invokes this between its two halves, when the player has already been
    // moved to the destination.
    arrive.Add([self] {
        Door* door = self.get();
        if (!door) return;
        if (door->changeSong && Jukebox::instance) Jukebox::instance->Play(door->song, false);
        door->onEnter.Invoke();
    });
    game->DoSceneChange(destination->transform().position(), std::move(arrive));
}
