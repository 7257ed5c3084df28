#pragma once
// Fills its object's UI text from the language files when it starts, then removes itself (the
// object and its text stay).
#include <string>

#include "engine/Component.h"
#include "kit/Lang.h"

class SetTextForLanguage : public engine::Component {
public:
    Lang::File file = Lang::File::INTRO;
    std::string key;

    void Start() override;
};
