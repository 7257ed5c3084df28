/*
 * Resolves one language string at start and warns when the object has no text component, removing
 * itself in both cases.
 */
#include "kit/SetTextForLanguage.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"

void SetTextForLanguage::Start() {
    if (auto* text = GetComponent<engine::Text>()) {
        text->text = Lang::GetInstance().GetString(file, key);
    } else {
        engine::Log::Warning("SetTextForLanguage: \"" + object().name() + "\" has no text to fill");
    }
    scene().Destroy(this);
}
