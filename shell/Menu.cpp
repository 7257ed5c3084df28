#include "shell/Menu.h"

#include "engine/Object.h"
#include "fighters/Player.h"
#include "kit/TapHandler.h"
#include "social/SocialButton.h"
#include "world/HealingTank.h"

void Menu::Open() {
    if (TapHandler::instance) TapHandler::instance->ReleaseAllButtons();
    if (HealingTank::IsDocked()) return;
    if (Player::instance && Player::instance->isPaused) return;
    if (SocialButton::IsOpen()) return;
    object().SetActive(true);
}

void Menu::Close() { object().SetActive(false); }

void Menu::CloseMenu() {
    if (IsOpen()) instance->Close();
}

bool Menu::IsOpen() { return instance && instance->object().activeInHierarchy(); }
