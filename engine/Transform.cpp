/*
 * Keeps only local placement and works out world values on demand by recursing up the parents, so
 * moving a parent moves its children with nothing to update. World setters convert back through
 * the parent and store the local result. The parent pointer and the parent's child list mirror
 * each other, and SetParent changes both before it restores the placement.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Assert.h"
#include "engine/Object.h"

namespace engine {
namespace {

// Turns counter-clockwise about z and leaves z alone: (1, 0) by 90 degrees becomes (0, 1).
Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// An axis scaled to 0 has no inverse; it gives 0 rather than infinity or NaN, which would spread
// to the children.
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }

}  // namespace

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vec3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

float Transform::rotation() const { return (parent_ ? parent_->rotation() : 0.0f) + localRotation_; }

void Transform::SetRotation(float degrees) { localRotation_ = degrees - (parent_ ? parent_->rotation() : 0.0f); }

Vec3 Transform::lossyScale() const {
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Scale, then rotation, then position. At (10, 0), turned 90 degrees and scaled by 2, local (1, 0)
// becomes (2, 0), then (0, 2), then (10, 2). InverseTransformPoint undoes these steps in reverse
// order.
Vec3 Transform::TransformPoint(Vec3 local) const {
    return position() + Rotate(Vec3::Scale(lossyScale(), local), rotation());
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Vec3 unrotated = Rotate(world - position(), -rotation());
    const Vec3 s = lossyScale();
    return {SafeDivide(unrotated.x, s.x), SafeDivide(unrotated.y, s.y), SafeDivide(unrotated.z, s.z)};
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the transform itself, so this covers both cases. A cycle would make the
    // world getters recurse without end.
    Check(!parent || !parent->IsChildOf(*this),
          "Transform::SetParent: the new parent is this object or one of its children; pick a parent outside it");
    const bool wasActive = object_.activeInHierarchy();
    // World values depend on the old parent, so they are read before detaching.
    const Vec3 worldPos = position();
    const float worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    object_.RefreshActiveInHierarchy();
    if (worldPositionStays) {
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 2 under a parent scaled by 4 is stored as 0.5.
        localScale_ = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y), SafeDivide(worldScale.z, ps.z)};
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
    // Comes last, so whatever it runs sees the new parent and the final placement.
    object_.OnHierarchyActiveMaybeChanged(wasActive);
}

Transform* Transform::GetChild(int index) const {
    Check(index >= 0 && index < childCount(), "Transform::GetChild: index out of range; check childCount() first");
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->object_.name() == head) {
            if (slash == std::string_view::npos) return child;
            // Siblings may share a name: for "a/b", if the first "a" has no "b", the next "a" is
            // tried.
            if (Transform* found = child->Find(path.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts places after removal: moving A to 1 in A, B, C gives B, A, C. It also
    // brings SetAsLastSibling's index, one too high by then, back to the end.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

}  // namespace engine
