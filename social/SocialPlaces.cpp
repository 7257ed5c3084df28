#include "social/SocialPlaces.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "shell/Places.h"
#include "social/SocialButton.h"
#include "social/VorrelChat.h"
#include "social/VorrelChatHelper.h"
#include "social/WorldChatScreen.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Transform;

const engine::Color PANEL_COLOUR{0.06f, 0.06f, 0.09f, 0.96f};
const engine::Color FIELD_COLOUR{0.16f, 0.16f, 0.2f, 1};

Object* BuildChatScreen(Scene& scene, Object* ui) {
    Object* screenObject = places::UiObject(scene, ui, "World chat", {}, {1280, 720});
    screenObject->AddComponent<engine::Image>()->color = PANEL_COLOUR;
    auto* screen = screenObject->AddComponent<WorldChatScreen>();
    places::Label(scene, screenObject, "World chat heading", "WORLD CHAT", {0, 310}, {800, 50}, 34);
    screen->playersOnlineText = places::Label(scene, screenObject, "Players online", "", {0, 265}, {800, 36}, 22);
    screen->chatContent = places::UiObject(scene, screenObject, "Chat lines", {0, 0}, {1120, 420});

    Object* box = places::UiObject(scene, screenObject, "Chat input", {-120, -280}, {860, 56});
    box->AddComponent<engine::Image>()->color = FIELD_COLOUR;
    auto* input = box->AddComponent<engine::InputField>();
    auto* typed = box->AddComponent<engine::Text>();
    typed->alignment = engine::TextAnchor::MIDDLE_LEFT;
    input->textComponent = typed;
    input->characterLimit = 300;
    screen->chatInput = input;

    const engine::Ref<WorldChatScreen> ref(screen);
    const auto send = [ref] {
        if (ref) ref->SendChatMessage();
    };
    places::LabelledButton(scene, screenObject, "Send", "SEND", {440, -280}, {180, 56})->onClick.Add(send);
    input->onSubmit.Add([send](const std::string&) { send(); });
    places::LabelledButton(scene, screenObject, "Close chat", "CLOSE", {540, 310}, {160, 50})->onClick.Add([] {
        if (SocialButton::instance) SocialButton::instance->CloseSocialScreen();
    });
    screenObject->SetActive(false);
    return screenObject;
}

Object* BuildChat(Scene& scene, Transform* parent) {
    Object* ui = parent ? &parent->object() : nullptr;
    Object* screenObject = BuildChatScreen(scene, ui);

    // The HUD's group that the game shows and hides with the controls holds the button.
    Object& group = places::Built(scene, "Social button");
    auto* social = group.AddComponent<SocialButton>();
    social->socialScreen = screenObject;
    engine::Button* button = places::LabelledButton(scene, &group, "World chat button", "CHAT", {-540, 300}, {160, 56});
    const engine::Ref<SocialButton> socialRef(social);
    button->onClick.Add([socialRef] {
        if (socialRef) socialRef->OpenSocialScreen();
    });
    button->object().SetActive(false);
    social->button = &button->object();

    Object& chat = places::Built(scene, "Chat");
    if (auto* helper = chat.GetComponent<VorrelChatHelper>()) {
        helper->vorrelChat = chat.GetComponent<VorrelChat>();
        helper->socialButton = social;
        helper->worldChat = screenObject->GetComponent<WorldChatScreen>();
    }
    return screenObject;
}

}  // namespace

void SocialPlaces::Register() { places::Register("chat", BuildChat); }
