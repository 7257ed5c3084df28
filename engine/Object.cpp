#include "engine/Object.h"

#include "engine/Component.h"
#include "engine/Scene.h"

namespace engine {

Object::Object(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() {
    for (auto& c : components_) c->EndLifetime();
    EndLifetime();
}

bool Object::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (!t->object().activeSelf_) return false;
    }
    return true;
}

bool Object::IsRemoved(const Component& c) { return c.removed_; }

void Object::SetActive(bool active) {
    if (active == activeSelf_) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    OnHierarchyActiveMaybeChanged(wasActive);
}

void Object::OnHierarchyActiveMaybeChanged(bool wasActive) {
    const bool now = activeInHierarchy();
    if (now != wasActive) PropagateActivation(now);
}

void Object::PropagateActivation(bool nowActive) {
    // Parents before children, as the hierarchy reads. Indexes, not iterators: a callback may add
    // components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->removed_) continue;
        if (!nowActive) scene_.StopRoutinesOf(c);
        c->RefreshEnabled();
    }
    const auto children = transform_.children();
    for (Transform* child : children) {
        if (child->object().activeSelf_ && child->parent() == &transform_) child->object().PropagateActivation(nowActive);
    }
}

void Object::Attach(std::unique_ptr<Component> component, bool earlyUpdate) {
    Component* c = component.get();
    c->object_ = this;
    components_.push_back(std::move(component));
    scene_.Register(c, earlyUpdate);
    if (scene_.IsBuilding()) {
        scene_.QueueWake(c);
    } else if (activeInHierarchy()) {
        c->RefreshEnabled();
    }
}

}  // namespace engine
