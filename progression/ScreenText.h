#pragma once
// Small helpers the progression screens share: upper-casing a shown name, and writing or showing
// scene-set texts and objects that a scene may leave out.
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Text.h"
#include "kit/TextCase.h"

namespace screen_text {

using text_case::Upper;

inline void Set(const engine::Ref<engine::Text>& t, const std::string& text) {
    if (t) t->text = text;
}

inline void Show(const engine::Ref<engine::Object>& o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace screen_text
