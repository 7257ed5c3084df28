#include "social/SocialButton.h"

#include "shell/Game.h"
#include "shell/Menu.h"
#include "shell/SettingsScreen.h"

bool SocialButton::IsOpen() { return instance && instance->socialScreen && instance->socialScreen->activeInHierarchy(); }

void SocialButton::Awake() {
    instance = this;
    menuListener_ = Menu::onOpenAsked.Add([](bool& keptShut) {
        if (IsOpen()) keptShut = true;
    });
    const engine::Ref<SocialButton> self(this);
    deletionListener_ = SettingsScreen::onDeletionConfirmed.Add([self] {
        if (self) self->object().SetActive(false);
    });
    Refresh();
}

void SocialButton::OnDestroy() {
    Menu::onOpenAsked.Remove(menuListener_);
    SettingsScreen::onDeletionConfirmed.Remove(deletionListener_);
    if (instance == this) instance = nullptr;
}

void SocialButton::SetChatAvailable(bool available) {
    chatAvailable_ = available;
    Refresh();
}

void SocialButton::Refresh() {
    if (button) button->SetActive(chatAvailable_);
}

void SocialButton::ReceiveMessage(char channel, char type, bool admin, const std::string& playerId,
                                  const std::string& playerName, const std::string& message) {
    previews.push_back({channel, type, admin, playerId, playerName, message});
    while (previews.size() > PREVIEW_LINES) previews.pop_front();
}

void SocialButton::OpenSocialScreen() {
    if (!socialScreen || IsOpen()) return;
    if (Game::instance) Game::instance->HideControls();
    socialScreen->SetActive(true);
}

void SocialButton::CloseSocialScreen() {
    if (!socialScreen || !IsOpen()) return;
    socialScreen->SetActive(false);
    if (Game::instance) Game::instance->ShowControls();
}
