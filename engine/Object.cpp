/*
 * Keeps an object's components and the cached flags that say whether they run. A change of
 * activity goes in two passes: first the flags of the whole subtree are refreshed, then the
 * callbacks are sent down it. Attach brings a new component into the same state.
 */
#include "engine/Object.h"

#include "engine/Component.h"
#include "engine/Scene.h"

namespace engine {

Object::Object(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() {
    // Every component's lifetime ends while all of them still exist; their memory is freed
    // afterwards.
    for (auto& c : components_) c->EndLifetime();
    EndLifetime();
}

bool Object::IsRemoved(const Component& c) { return c.removed_; }

bool Object::IsOfKind(const Component& c, ComponentKind kind) { return c.kind_ == kind; }

void Object::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    // The parent's cached flag is read, so parents must be refreshed before their children, as the
    // recursion below does.
    activeInHierarchy_ = activeSelf_ && (!parent || parent->object().activeInHierarchy_);
    RefreshComponentsRun();
    for (Transform* child : transform_.children()) child->object().RefreshActiveInHierarchy();
}

void Object::RefreshComponentsRun() {
    const bool runs = activeInHierarchy_ && !destroying_;
    for (const auto& c : components_) c->objectRuns_ = runs;
}

void Object::RefreshKinds() {
    // Rebuilt from nothing, since another component of the same kind may remain when one is
    // removed.
    kinds_ = 0;
    for (const auto& c : components_) {
        if (!c->removed_) kinds_ |= KindBit(c->kind_);
    }
}

void Object::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Must be read before activeSelf_ changes: under an inactive parent the result stays the same
    // and no callback is sent.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    // Every flag below is right before the first callback runs.
    RefreshActiveInHierarchy();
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
        // A child switched off itself was inactive before and after, so it is skipped, as is one
        // that a callback has moved to another parent.
        if (child->object().activeSelf_ && child->parent() == &transform_) child->object().PropagateActivation(nowActive);
    }
}

void Object::Attach(std::unique_ptr<Component> component, std::uint8_t hooks, ComponentKind kind) {
    // Taken now because the move below empties the unique_ptr.
    Component* c = component.get();
    c->object_ = this;
    c->kind_ = kind;
    c->objectRuns_ = activeInHierarchy_ && !destroying_;
    kinds_ |= KindBit(kind);
    components_.push_back(std::move(component));
    scene_.Register(c, hooks);
    // While the scene is being built, waking is queued rather than done here.
    if (scene_.IsBuilding()) {
        scene_.QueueWake(c);
    } else if (activeInHierarchy()) {
        c->RefreshEnabled();
    }
}

}  // namespace engine
