#pragma once
// 2D physics: box colliders on objects, layers by name, overlap queries through a contact filter,
// and contact callbacks. Box2D does the work underneath; game code only sees these types.
//
// Each scene gets one physics world on first use, stepped in the scene's fixed steps (so none at
// time scale 0) and gone with the scene. Before every step and every query the bodies are put
// where their objects' transforms are, so colliders move with their transforms. Contacts that
// begin or end during a step are collected and delivered after it, to every component of both
// objects (OnTriggerEnter/Exit when either collider is a trigger, else OnCollisionEnter/Exit);
// nothing is created or destroyed while Box2D is inside its step. As in Box2D, contacts arise only
// where at least one of the two bodies is dynamic, except for a kinematic collider that asks for
// full kinematic contacts: its overlaps with static and kinematic colliders are found after each
// step and reported the same way (begin once, end once). Overlap queries see every collider.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

class b2World;

namespace engine {

class Collider2D;
class Scene;

// Layers by name; a mask has bit n set for layer n. Objects carry their layer (Object::layer).
class LayerMask {
public:
    static constexpr int LAYER_COUNT = 32;
    static constexpr std::uint32_t NOTHING = 0;
    static constexpr std::uint32_t EVERYTHING = 0xFFFFFFFFu;

    // The layer of that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of the layer, or empty for an unnamed or out-of-range layer.
    static std::string_view LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
};

// Which colliders a query counts.
struct ContactFilter2D {
    bool useLayerMask = false;
    std::uint32_t layerMask = LayerMask::EVERYTHING;
    // Trigger colliders count too.
    bool useTriggers = true;

    void SetLayerMask(std::uint32_t mask) {
        useLayerMask = true;
        layerMask = mask;
    }
    bool Passes(const Collider2D& collider) const;
};

// One hit of a ray cast: the collider, the world point where the ray meets it, and how far along
// the ray that is (0 for a collider the ray starts inside).
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    float distance = 0;
};

// What a collision callback is told: the receiving object's collider and the other one.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
};

class Physics2D {
public:
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    // The scene's world, made on first use and hooked into its fixed steps.
    static std::shared_ptr<Physics2D> For(Scene& scene);

    // The colliders other than the given one that pass the filter and overlap it, written into
    // results; returns how many were written (at most results.size()). A disabled collider or
    // one without a body overlaps nothing.
    int OverlapCollider(const Collider2D& collider, const ContactFilter2D& filter, std::span<Collider2D*> results);

    // Every collider passing the filter that the ray from origin along direction meets within
    // distance, nearest first (ties in the world's order). A collider the ray starts inside is hit at
    // distance 0. A zero direction or a negative distance meets nothing.
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, const ContactFilter2D& filter);
    // Every collider passing the filter that overlaps the circle, in the world's order.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 centre, float radius, const ContactFilter2D& filter);
    // Every collider passing the filter that holds the point (edges included), in the world's order.
    std::vector<Collider2D*> OverlapPointAll(Vec2 point, const ContactFilter2D& filter);

    // World gravity for dynamic bodies.
    void SetGravity(Vec2 gravity);
    Vec2 gravity() const;

    // One step of the world: bodies to their transforms, the step, dynamic bodies' transforms
    // from their bodies, then the contacts of the step delivered.
    void Step(double seconds);

    std::size_t BodyCount() const;

private:
    friend class Collider2D;
    struct ContactListener;
    struct ContactEvent {
        Ref<Collider2D> a;
        Ref<Collider2D> b;
        bool begin = false;
    };

    Physics2D();
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);
    void SyncBodies();
    void DeliverContacts();
    // Begins and ends of the full-kinematic colliders' overlaps with non-dynamic ones.
    void TrackKinematicContacts();

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactListener> listener_;
    std::vector<Ref<Collider2D>> colliders_;
    std::vector<ContactEvent> contacts_;
    struct KinematicPair {
        Ref<Collider2D> a;
        Ref<Collider2D> b;
    };
    std::vector<KinematicPair> kinematicPairs_;
};

}  // namespace engine
