#pragma once
// A scene object: a name, an active flag, a layer, a transform and components. Objects are made
// and destroyed only through their Scene; destruction takes effect at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/ComponentKind.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class Scene;

class Object : public Lifetime {
public:
    Object(Scene& scene, std::string name);
    ~Object() override;

    Scene& scene() const { return scene_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active (kept as the flags and the parents change).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating wakes and enables the components below that become active; deactivating disables
    // them and stops their routines.
    void SetActive(bool active);

    // True from the moment Destroy was asked for this object or an ancestor.
    bool IsBeingDestroyed() const { return destroying_; }
    bool IsEnding() const override { return destroying_; }

    // Adds a component. It wakes (and is enabled) at once when the object is active in hierarchy,
    // unless the scene's build scope is open: then it wakes when the scope closes. It starts
    // before its first frame.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        // Each pass of the frame calls only the components that override its hook.
        using Hook = void (Component::*)();
        constexpr std::uint8_t hooks =
            (std::is_same_v<decltype(&T::EarlyUpdate), Hook> ? 0 : EARLY_UPDATE_HOOK) |
            (std::is_same_v<decltype(&T::FixedUpdate), Hook> ? 0 : FIXED_UPDATE_HOOK) |
            (std::is_same_v<decltype(&T::Update), Hook> ? 0 : UPDATE_HOOK) |
            (std::is_same_v<decltype(&T::LateUpdate), Hook> ? 0 : LATE_UPDATE_HOOK);
        Attach(std::move(owned), hooks, KindOf<T>());
        return raw;
    }

    // The first component of type T (or derived from it), or nullptr.
    template <typename T>
    T* GetComponent() const {
        if constexpr (KindedComponent<T>) {
            if (!(kinds_ & KindBit(T::KIND))) return nullptr;
            for (const auto& c : components_) {
                if (IsOfKind(*c, T::KIND) && !IsRemoved(*c)) return static_cast<T*>(c.get());
            }
        } else {
            for (const auto& c : components_) {
                if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(*c)) return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        if constexpr (KindedComponent<T>) {
            if (!(kinds_ & KindBit(T::KIND))) return out;
            for (const auto& c : components_) {
                if (IsOfKind(*c, T::KIND) && !IsRemoved(*c)) out.push_back(static_cast<T*>(c.get()));
            }
        } else {
            for (const auto& c : components_) {
                if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(*c)) out.push_back(t);
            }
        }
        return out;
    }
    // Depth-first in hierarchy order, this object first. Inactive objects are skipped unless asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children()) {
            if (T* t = child->object().template GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            if (T* c = t->object().template GetComponent<T>()) return c;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.children()) child->object().template CollectInChildren<T>(out, includeInactive);
    }

    static bool IsRemoved(const Component& c);
    static bool IsOfKind(const Component& c, ComponentKind kind);
    void Attach(std::unique_ptr<Component> component, std::uint8_t hooks, ComponentKind kind);
    // Brings activeInHierarchy in line with the flags and parents, here and below.
    void RefreshActiveInHierarchy();
    // Tells its components whether it is active in hierarchy and not being destroyed.
    void RefreshComponentsRun();
    // The kinds of the components it holds, after one was taken off.
    void RefreshKinds();
    // Runs the wake/enable or disable callbacks below this object after its hierarchy state may
    // have changed from wasActive.
    void OnHierarchyActiveMaybeChanged(bool wasActive);
    void PropagateActivation(bool nowActive);

    Scene& scene_;
    std::string name_;
    std::string tag_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    std::uint32_t kinds_ = 0;  // KindBit of each kind among its components
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};

}  // namespace engine
