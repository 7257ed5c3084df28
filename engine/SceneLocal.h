#pragma once
// A value that belongs to the current scene: game code keeps what the game thinks of as static
// state (a queue shared by all effects, say) in one of these, and every new scene (every test)
// finds it freshly value-initialised, without a hand-kept list of resets.
//
// The value lives as long as the scene that first asked for it; asking from another scene starts
// it over. Without a scene there is one value of its own, kept until a scene asks. Main thread only.
#include <memory>

#include "engine/Scene.h"

namespace engine {

template <typename T>
class SceneLocal {
public:
    T& Get() {
        Scene* scene = Scene::Current();
        if (!scene) return detached_;
        if (owner_ != scene || alive_.expired()) {
            value_ = T{};
            owner_ = scene;
            // The scene drops its listeners when it goes, and the token with them: an expired
            // token means the scene that owned the value is gone (even when a new one sits at the
            // same address).
            auto token = std::make_shared<char>(0);
            alive_ = token;
            scene->endOfFrame().Add([token] {});
        }
        return value_;
    }
    T* operator->() { return &Get(); }

private:
    T value_{};
    T detached_{};
    Scene* owner_ = nullptr;
    std::weak_ptr<char> alive_;
};

}  // namespace engine
