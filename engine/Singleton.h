#pragma once
// A scene-wide component reached through a static `instance` (Game::instance, SaveFile::instance).
// The base keeps `instance`: it is set when the component claims it and cleared just after the
// component's OnDestroy, so it never points at a destroyed component. The class's own hooks need
// not (and must not) touch it.
//
//   class Game : public engine::Singleton<Game> { ... };
//   class Player : public engine::Singleton<Player, engine::SingletonClaim::ON_WAKE, Character> { ... };
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

enum class SingletonClaim {
    ON_WAKE,        // set just before Awake; a second one waking while the first lives is an error
    ON_START,       // set just before Start; a second one starting while the first lives is an error
    FIRST_WOKEN,    // the first one woken while none is set; later ones leave it alone
    FIRST_ENABLED,  // the first one enabled while none is set; later ones leave it alone
};

// Reports a second live instance of the class through the assert handler.
[[noreturn]] void FailSecondSingleton(const std::type_info& type);

template <typename T, SingletonClaim CLAIM = SingletonClaim::ON_WAKE, typename Base = Component>
class Singleton : public Base {
public:
    using Base::Base;

    static inline T* instance = nullptr;

protected:
    void OnStage(Component::Stage stage) override {
        Base::OnStage(stage);
        T* self = static_cast<T*>(this);
        switch (stage) {
            case Component::Stage::WAKING:
                if constexpr (CLAIM == SingletonClaim::ON_WAKE) Claim(self);
                if constexpr (CLAIM == SingletonClaim::FIRST_WOKEN) {
                    if (!instance) instance = self;
                }
                break;
            case Component::Stage::ENABLING:
                if constexpr (CLAIM == SingletonClaim::FIRST_ENABLED) {
                    if (!instance) instance = self;
                }
                break;
            case Component::Stage::STARTING:
                if constexpr (CLAIM == SingletonClaim::ON_START) Claim(self);
                break;
            case Component::Stage::DESTROYED:
                if (instance == self) instance = nullptr;
                break;
        }
    }

private:
    static void Claim(T* self) {
        // One on its way out (destroyed at the end of this frame) may be replaced.
        if (instance && instance != self && !instance->object().IsBeingDestroyed()) FailSecondSingleton(typeid(T));
        instance = self;
    }
};

}  // namespace engine
