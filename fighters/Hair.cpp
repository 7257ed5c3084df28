/*
 * Builds a fighter's hair as two sprite children, a normal and a super one, and switches between
 * them. Generate checks the style name and creates both; the other methods act on whichever exist,
 * so a bald head, which has neither, needs no special care from callers. Which of the two is
 * chosen and whether the hair is hidden are kept apart, so hiding doesn't lose the choice.
 */
#include "fighters/Hair.h"

#include <iterator>

#include "platform/NameRules.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/AssetCatalog.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "fighters/Paperdoll.h"
#include "shell/Prefabs.h"

const std::array<std::string_view, 17>& Hair::StyleNames() {
    static const std::array<std::string_view, 17> names = [] {
        std::array<std::string_view, 17> all{};
        // The copy runs to the end of the source table, so that table must not hold more than 17
        // names; change both sizes together.
        std::copy(std::begin(platform::HAIR_STYLE_NAMES), std::end(platform::HAIR_STYLE_NAMES), all.begin());
        return all;
    }();
    return names;
}

bool Hair::IsKnownStyle(std::string_view name) {
    const auto& names = StyleNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An unknown name gives the same result as an empty one: a Hair without renderers, not null. It
// needs a current scene.
Hair* Hair::Generate(const std::string& name) {
    std::string style = name;
    if (!style.empty() && !IsKnownStyle(style)) {
        // Shown short and printable: the name is outside input.
        std::string shown = style.substr(0, 40);
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
        }
        engine::Log::Warning("Hair: unknown hair style \"" + shown + "\"; using no hair");
        style.clear();
    }
    engine::Object* object = engine::Scene::Current()->CreateObject("Hair_" + style);
    Hair* hair = object->AddComponent<Hair>();
    // Set before the renderers are added, as AddRenderer builds the art folder from it.
    hair->hairName = style;
    if (!style.empty()) {
        hair->mainHair = hair->AddRenderer(false);
        hair->superHair = hair->AddRenderer(true);
        hair->superHair->SetEnabled(false);
    }
    return hair;
}

engine::SpriteRenderer* Hair::AddRenderer(bool isSuper) {
    engine::Object* child = scene().CreateObject(isSuper ? "Super" : "Base", &transform());
    auto* renderer = child->AddComponent<engine::SpriteRenderer>();
    const std::string folder = std::string(ART_FOLDER) + hairName;
    engine::AnimatorControllerPtr controller;
    if (isSuper) {
        controller = engine::AssetCatalog::LoadController(folder + "_Super/_Controller");
        renderer->color = SUPER_TINT.ToColor();
    }
    // Styles without super art use their normal art for it.
    if (!controller) controller = engine::AssetCatalog::LoadController(folder + "/_Controller");
    if (Prefabs* registry = Prefabs::instance) {
        // The normal hair takes the scene's lights; the super hair glows.
        renderer->sharedMaterial = isSuper ? registry->materialSpriteDefault : registry->materialSpriteLit;
    }
    auto* animator = child->AddComponent<engine::Animator>();
    animator->controller = controller;
    child->SetTag(Paperdoll::BODY_PART_TAG);
    return renderer;
}

// Both get the animation, the disabled one too, so a switch between them doesn't leave the newly
// shown hair on an older one.
void Hair::Play(std::string_view anim) {
    for (engine::SpriteRenderer* r : {mainHair.get(), superHair.get()}) {
        if (!r) continue;
        if (auto* animator = r->GetComponent<engine::Animator>(); animator && animator->controller) animator->Play(anim);
    }
}

void Hair::SetSortOrder(int number) {
    if (mainHair) mainHair->sortingOrder = number;
    if (superHair) superHair->sortingOrder = number;
}

// Only the normal hair is dyed; the super hair keeps its tint.
void Hair::SetColor(const engine::Color& color) {
    if (mainHair) mainHair->color = color;
}

engine::Color32 Hair::GetColor() const {
    // White stands in when there is no hair.
    if (!mainHair) return engine::Color32{255, 255, 255, 255};
    return engine::Color32::FromColor(mainHair->color);
}

void Hair::ShowNormal() {
    // Recorded even while hidden: after Hide, ShowSuper and Show, the super hair appears.
    isShowingNormal = true;
    if (isHidden) return;
    if (mainHair) mainHair->SetEnabled(true);
    if (superHair) superHair->SetEnabled(false);
}

void Hair::ShowSuper() {
    isShowingNormal = false;
    if (isHidden) return;
    if (mainHair) mainHair->SetEnabled(false);
    if (superHair) superHair->SetEnabled(true);
}

void Hair::Hide() {
    isHidden = true;
    if (mainHair) mainHair->SetEnabled(false);
    if (superHair) superHair->SetEnabled(false);
}

void Hair::Show() {
    // Must be cleared first, or the calls below would return early and show nothing.
    isHidden = false;
    if (isShowingNormal) {
        ShowNormal();
    } else {
        ShowSuper();
    }
}
