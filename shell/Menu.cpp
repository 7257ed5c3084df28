/*
 * Opens and closes the main menu by switching its object on and off; opening first releases held
 * buttons, then gives way to a paused player or an objecting listener.
 */
#include "shell/Menu.h"

#include "engine/Object.h"
#include "kit/TapHandler.h"
#include "shell/ShellPlayer.h"

void Menu::Open() {
    if (TapHandler::instance) TapHandler::instance->ReleaseAllButtons();
    if (ShellPlayer::current && ShellPlayer::current->IsPlayerPaused()) return;
    bool keptShut = false;
    onOpenAsked(keptShut);
    if (keptShut) return;
    object().SetActive(true);
}

void Menu::Close() { object().SetActive(false); }

void Menu::CloseMenu() {
    if (IsOpen()) instance->Close();
}

bool Menu::IsOpen() { return instance && instance->object().activeInHierarchy(); }
