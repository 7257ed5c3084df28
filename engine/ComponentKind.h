#pragma once
// The kinds of component the engine looks up every frame (what is drawn and what is heard), found
// by a mark instead of a cast. The class of a kind names it (`static constexpr ComponentKind KIND`);
// a class derived from it keeps its base's kind. The scene keeps each kind's components in a list
// as they are added and removed, and an object knows which kinds it holds.
#include <concepts>
#include <cstdint>

namespace engine {

enum class ComponentKind : std::uint8_t {
    NONE = 0,
    SPRITE_RENDERER,
    AUDIO_SOURCE,
    CAMERA,
    CANVAS,
    IMAGE,
    TEXT,
    UI_RECT,
    BUTTON,
    SLIDER,
    COUNT,
};

constexpr std::uint32_t KindBit(ComponentKind kind) {
    return kind == ComponentKind::NONE ? 0u : 1u << static_cast<unsigned>(kind);
}

template <typename T>
concept KindedComponent = requires {
    { T::KIND } -> std::convertible_to<ComponentKind>;
};

template <typename T>
constexpr ComponentKind KindOf() {
    if constexpr (KindedComponent<T>) {
        return T::KIND;
    } else {
        return ComponentKind::NONE;
    }
}

// The frame's hooks a component class overrides, so that each pass calls only those that do.
enum ComponentHooks : std::uint8_t {
    EARLY_UPDATE_HOOK = 1,
    FIXED_UPDATE_HOOK = 2,
    UPDATE_HOOK = 4,
    LATE_UPDATE_HOOK = 8,
};

}  // namespace engine
