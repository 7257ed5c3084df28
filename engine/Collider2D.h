#pragma once
// A 2D collider on an object. It takes part in physics while it is enabled and active: its body
// is made when it is enabled and destroyed when it is disabled, in the scene's physics world
// (see Physics2D). The body sits at the object's transform: static and kinematic bodies follow it
// at every step and query; a dynamic body is moved by the world and writes its place back into
// the transform after each step (a transform set by code moves the body there).
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class Physics2D;

class Collider2D : public Component {
public:
    enum class BodyType { STATIC = 0, KINEMATIC = 1, DYNAMIC = 2 };

    // Reports overlaps but is never pushed.
    bool isTrigger = false;
    // The shape's centre relative to the object's position (scaled with it).
    Vec2 offset;
    // Taken up by the body at the next step or query.
    BodyType bodyType = BodyType::STATIC;
    // A kinematic body that also reports contacts with static and other kinematic bodies (Box2D
    // itself only pairs them with dynamic ones), so that a projectile moved by its transform still
    // hears what it runs into without being pushed.
    bool useFullKinematicContacts = false;

    // How a dynamic body moves. Each value is given to the body at every step, so it may be set
    // before the body exists. The mass is the whole body's, whatever its size.
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    float mass = 1;

    enum class ForceMode { FORCE = 0, IMPULSE = 1 };

    // The body's velocity (units per second) and spin (degrees per second); a value set before the
    // body exists is its starting motion.
    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // A force acts over the next physics step only (call it every frame to keep pushing); an
    // impulse changes the velocity at once by impulse / mass. Only dynamic bodies are moved: on any
    // other body this does nothing. Pushes given before the body exists are applied when it is made.
    void AddForce(Vec2 force, ForceMode mode = ForceMode::FORCE);

    // Whether the collider currently has a body in the world.
    bool HasBody() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The shape's half extents in world units, for the current transform.
    virtual Vec2 HalfExtents() const = 0;

private:
    friend class Physics2D;
    b2Body* body_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    // The shape and placement the body was last given.
    Vec2 bodyHalfExtents_;
    Vec2 bodyOffset_;
    Vec3 bodyPosition_;
    float bodyRotation_ = 0;
    float bodyMass_ = 0;
    // Motion kept while there is no body, given to it when it is made.
    Vec2 velocity_;
    float angularVelocity_ = 0;
    Vec2 pendingForce_;
    Vec2 pendingImpulse_;
    std::weak_ptr<Physics2D> world_;
};

// An axis-aligned box (before the object's rotation) of size x scale.
class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};

protected:
    Vec2 HalfExtents() const override;
};

}  // namespace engine
