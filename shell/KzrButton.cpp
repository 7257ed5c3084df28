/*
 * Records the button's look at start and switches between it and the disabled colours. Start reads
 * the colours of the image and the labels; SetEnabled and SetLabel work from those records, so a
 * text that becomes active later is not touched until CollectLabels runs again.
 */
#include "shell/KzrButton.h"

#include <string>

#include "engine/Assert.h"
#include "engine/Log.h"
#include "shell/Game.h"

void KzrButton::Start() {
    image = GetComponent<engine::Image>();
    if (image) imageColor = engine::Color32::FromColor(image->color);
    CollectLabels();
}

// Run this while the button is enabled: the colours read here are the ones SetEnabled later
// restores, so greyed labels would be recorded as grey.
void KzrButton::CollectLabels() {
    labelsByName.clear();
    colorsByName.clear();
    for (engine::Text* label : object().GetComponentsInChildren<engine::Text>()) {
        if (!label->isActiveAndEnabled()) continue;
        const std::string& key = label->object().name();
        if (labelsByName.contains(key)) {
            engine::Log::Error("Duplicate button label name " + key);
            continue;
        }
        labelsByName.emplace(key, label);
        colorsByName.emplace(key, engine::Color32::FromColor(label->color));
    }
}

void KzrButton::Click() {
    if (!isEnabled) return;
    Game::PlayButtonClickSound();
    onClick.Invoke();
}

void KzrButton::SetEnabled(bool enabled) {
    if (enabled == isEnabled) return;
    isEnabled = enabled;
    if (image) image->color = (enabled ? imageColor : disabledImageColor).ToColor();
    for (const auto& [name, label] : labelsByName) {
        if (!label) continue;
        const auto own = colorsByName.find(name);
        label->color = (enabled && own != colorsByName.end() ? own->second : disabledLabelColor).ToColor();
    }
}

void KzrButton::SetLabel(std::string_view labelName, std::string text) {
    const auto found = labelsByName.find(labelName);
    engine::Check(found != labelsByName.end(),
                  "KzrButton::SetLabel: no label named \"" + std::string(labelName) +
                      "\" under the button; name a text object that is active when the button starts");
    // A label destroyed since it was collected is skipped silently, unlike an unknown name.
    if (found->second) found->second->text = std::move(text);
}
