#pragma once
// The HUD's chat button. This is the least form the shell needs so far: whether its social screen
// is open. The chat fills in the button's behaviour.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "shell/Menu.h"
#include "shell/SettingsScreen.h"

class SocialButton : public engine::Component {
public:
    // The HUD's button; empty while none exists in the scene.
    static inline SocialButton* instance = nullptr;

    // The social screen the button opens (scene reference).
    engine::Ref<engine::Object> socialScreen;

    // True when the button exists and its social screen is active.
    static bool IsOpen() { return instance && instance->socialScreen && instance->socialScreen->activeInHierarchy(); }

    // While the social screen is open the menu stays shut; once the account is deleted the
    // button goes.
    void Awake() override {
        instance = this;
        menuListener_ = Menu::onOpenAsked.Add([](bool& keptShut) {
            if (IsOpen()) keptShut = true;
        });
        const engine::Ref<SocialButton> self(this);
        deletionListener_ = SettingsScreen::onDeletionConfirmed.Add([self] {
            if (self) self->object().SetActive(false);
        });
    }
    void OnDestroy() override {
        Menu::onOpenAsked.Remove(menuListener_);
        SettingsScreen::onDeletionConfirmed.Remove(deletionListener_);
        if (instance == this) instance = nullptr;
    }

private:
    engine::Event<bool&>::Id menuListener_ = 0;
    engine::Event<>::Id deletionListener_ = 0;
};
