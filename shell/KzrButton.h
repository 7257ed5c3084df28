#pragma once
// The game's own button: a clickable image with any number of named text labels, greyed out as a
// whole while disabled. Every active text on or under the button is a label, keyed by its object's
// name, collected when the button starts together with its own colour. Main thread only.
#include <map>
#include <string>
#include <string_view>

#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"

class KzrButton : public engine::Component {
public:
    // --- Scene-set.
    engine::Color32 disabledImageColor{128, 128, 128, 255};
    engine::Color32 disabledLabelColor{128, 128, 128, 255};
    // Captions that screens write, show and hide directly.
    engine::Ref<engine::Text> mainLabel;
    engine::Ref<engine::Text> costLabel;
    engine::Ref<engine::Object> currencyIcon;
    engine::Ref<engine::Text> altLabel;
    // What a click does; set by the scene or the owning screen.
    engine::Event<> onClick;

    // --- Taken when the button starts.
    std::map<std::string, engine::Ref<engine::Text>, std::less<>> labelsByName;
    std::map<std::string, engine::Color32, std::less<>> colorsByName;
    engine::Ref<engine::Image> image;
    engine::Color32 imageColor;
    bool isEnabled = true;

    void Start() override;
    // Refills both maps from the active texts on and under the button, in hierarchy order. A second
    // label of the same name is logged and left out: the first one keeps the name.
    void CollectLabels();
    // The click entry point: a click on an enabled button plays the UI click and runs onClick; a
    // disabled one ignores it without a sound.
    void Click();
    // Greys the button out or restores its start colours; nothing when already in that state, so
    // colours a screen set in between survive.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return isEnabled; }
    // Sets the text of a label collected at start; any other name is a programmer error.
    void SetLabel(std::string_view labelName, std::string text);
};
