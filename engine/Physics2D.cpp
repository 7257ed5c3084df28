/*
 * Runs one Box2D world per scene and keeps its bodies and the scene's transforms in agreement.
 * Enabling a collider gives it a body and disabling takes it away; the body pointers and last
 * synced values sit on the collider, so both sides share them. SyncBodies carries settings and
 * moved transforms into the bodies before a step or a query. A step then writes moving bodies back
 * to their transforms and hands out the contacts gathered meanwhile. Callbacks run last, once
 * Box2D has finished stepping, so they can add or remove colliders.
 */
#include "engine/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "engine/Collider2D.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {
namespace {

// Solver passes per step: more of them give stiffer contacts at a higher cost.
constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;
// Colliders and transforms use degrees, Box2D uses radians: multiply going in, divide coming out.
// 90 degrees goes in as about 1.5708.
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
// Box2D needs a shape of some size; a collider of no size is kept this small.
constexpr float MIN_HALF_EXTENT = 0.001f;

// The named layers: the engine's built-in ones and the game's.
constexpr std::array<std::string_view, LayerMask::LAYER_COUNT> LAYER_NAMES = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Player", "Obstacle", "CantWalkThrough",
};

// The pointer is the one SyncBodies stored when it made the fixture. Callers check for null before
// using it.
Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

b2BodyType ToBox2D(Collider2D::BodyType type) {
    switch (type) {
        case Collider2D::BodyType::KINEMATIC: return b2_kinematicBody;
        case Collider2D::BodyType::DYNAMIC: return b2_dynamicBody;
        // STATIC shares the return below the switch, as would a value outside the enum.
        case Collider2D::BodyType::STATIC: break;
    }
    return b2_staticBody;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Slots after the listed names hold empty views, so an empty name would otherwise match an
    // unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < LAYER_COUNT; ++i) {
        if (LAYER_NAMES[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return {};
    return LAYER_NAMES[static_cast<std::size_t>(layer)];
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // "Default" is layer 0 and "Ignore Raycast" layer 2, so naming both gives 1 | 4 = 5. The
        // unsigned 1 keeps the shift well defined for layer 31.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

bool ContactFilter2D::Passes(const Collider2D& collider) const {
    if (!useTriggers && collider.isTrigger) return false;
    if (!useLayerMask) return true;
    const int layer = collider.object().layer();
    // SetLayer accepts any int, and shifting a 32-bit value by a negative amount or by 32 and more
    // is undefined. Such a layer fails a masked filter but passes one without a mask.
    if (layer < 0 || layer >= LayerMask::LAYER_COUNT) return false;
    return (layerMask & (1u << layer)) != 0;
}

// Box2D calls this inside its step (and when a touching body is destroyed); it only writes the
// pair down.
struct Physics2D::ContactListener : b2ContactListener {
    explicit ContactListener(Physics2D& owner) : physics(owner) {}
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }
    void Record(b2Contact* contact, bool begin) {
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b) return;
        // References are stored rather than raw pointers because the event waits until
        // DeliverContacts, and a collider may be gone by then.
        physics.contacts_.push_back(ContactEvent{Ref<Collider2D>(a), Ref<Collider2D>(b), begin});
    }
    Physics2D& physics;
};

// Gravity starts at zero and stays so until SetGravity is called. The listener keeps a reference
// to this object, which is one reason it must not be copied.
Physics2D::Physics2D() : world_(std::make_unique<b2World>(b2Vec2(0, 0))), listener_(std::make_unique<ContactListener>(*this)) {
    world_->SetContactListener(listener_.get());
}

Physics2D::~Physics2D() {
    // The world frees its bodies; colliders still holding one forget it.
    for (auto& ref : colliders_) {
        if (Collider2D* c = ref.get()) {
            c->body_ = nullptr;
            c->fixture_ = nullptr;
        }
    }
    // Members are destroyed in reverse order, the listener before the world, so the world has to
    // let go of its pointer first.
    world_->SetContactListener(nullptr);
}

std::shared_ptr<Physics2D> Physics2D::For(Scene& scene) {
    // The scene's fixed-step hook owns the world, so it goes when the scene goes; this table only
    // finds it again.
    static std::map<const Scene*, std::weak_ptr<Physics2D>> worlds;
    // Indexing adds an empty entry for a scene not seen before. An entry whose world has gone
    // fails to lock too, so a new scene at a reused address gets a world of its own.
    if (auto found = worlds[&scene].lock()) return found;
    // Clears out entries of ended scenes, along with the empty one the lookup just made; the real
    // entry is written below.
    std::erase_if(worlds, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<Physics2D> physics(new Physics2D());
    // The captured shared_ptr is what keeps the world alive: the table holds a weak one, and the
    // caller's copy may be dropped.
    scene.fixedStepSystems().Add([physics](double seconds) { physics->Step(seconds); });
    worlds[&scene] = physics;
    return physics;
}

void Physics2D::SetGravity(Vec2 gravity) { world_->SetGravity(b2Vec2(gravity.x, gravity.y)); }

Vec2 Physics2D::gravity() const {
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

std::size_t Physics2D::BodyCount() const { return static_cast<std::size_t>(world_->GetBodyCount()); }

void Physics2D::Add(Collider2D& collider) {
    // A collider has at most one body, so adding it twice changes nothing.
    if (collider.body_) return;
    if (world_->IsLocked()) {
        Log::Error("Physics2D: a collider was enabled inside the physics step; it gets no body");
        return;
    }
    b2BodyDef def;
    def.type = ToBox2D(collider.bodyType);
    // Velocity set before there was a body, or saved by Remove from an earlier one, carries over
    // here.
    def.linearVelocity = b2Vec2(collider.velocity_.x, collider.velocity_.y);
    def.angularVelocity = collider.angularVelocity_ * DEGREES_TO_RADIANS;
    // A new body starts where its object is (an earlier body's last place is no guide).
    const Transform& t = collider.transform();
    // Noting the starting place as already synced keeps the sync below from treating it as a move.
    collider.bodyPosition_ = t.position();
    collider.bodyRotation_ = t.rotation();
    def.position = b2Vec2(collider.bodyPosition_.x, collider.bodyPosition_.y);
    def.angle = collider.bodyRotation_ * DEGREES_TO_RADIANS;
    collider.body_ = world_->CreateBody(&def);
    collider.fixture_ = nullptr;
    // Real half extents are at least MIN_HALF_EXTENT, so -1 matches none of them; with the zero
    // mass it marks shape and mass as not yet applied.
    collider.bodyHalfExtents_ = {-1, -1};
    collider.bodyMass_ = 0;
    colliders_.emplace_back(&collider);
    std::erase_if(colliders_, [](const Ref<Collider2D>& r) { return !r; });
    // Builds the fixture and applies mass and damping now, so the collider is complete before the
    // next step.
    SyncBodies();
}

void Physics2D::Remove(Collider2D& collider) {
    if (!collider.body_) return;
    if (world_->IsLocked()) {
        Log::Error("Physics2D: a collider was disabled inside the physics step; its body stays");
        return;
    }
    // The motion outlives the body, so a collider enabled again carries on.
    const b2Vec2 v = collider.body_->GetLinearVelocity();
    collider.velocity_ = {v.x, v.y};
    collider.angularVelocity_ = collider.body_->GetAngularVelocity() / DEGREES_TO_RADIANS;
    world_->DestroyBody(collider.body_);
    collider.body_ = nullptr;
    collider.fixture_ = nullptr;
    // Also sweeps out references whose collider has gone, as Add does.
    std::erase_if(colliders_, [&](const Ref<Collider2D>& r) { return !r || r.get() == &collider; });
}

// Brings each body in line with its collider. The order matters: type first, then shape, since a
// new fixture resets the mass, then mass, then place, and last the waiting pushes, which need the
// final mass. Values already applied are remembered on the collider, so an unchanged one costs
// little.
void Physics2D::SyncBodies() {
    for (const auto& ref : colliders_) {
        Collider2D* c = ref.get();
        if (!c || !c->body_) continue;
        const Transform& t = c->transform();
        // Compared with the live body, so assigning bodyType on a collider takes effect at the
        // next sync.
        if (c->body_->GetType() != ToBox2D(c->bodyType)) {
            // A body leaving static has had no motion of its own, so it starts with what was given
            // to the collider. One turning kinematic stops (Box2D would keep a falling body's speed,
            // and a kinematic body moves only by a velocity given to it).
            const bool wasStatic = c->body_->GetType() == b2_staticBody;
            c->body_->SetType(ToBox2D(c->bodyType));
            if (c->bodyType == Collider2D::BodyType::KINEMATIC && !wasStatic) {
                c->body_->SetLinearVelocity(b2Vec2_zero);
                c->body_->SetAngularVelocity(0);
                c->velocity_ = {};
                c->angularVelocity_ = 0;
            } else if (wasStatic) {
                c->body_->SetLinearVelocity(b2Vec2(c->velocity_.x, c->velocity_.y));
                c->body_->SetAngularVelocity(c->angularVelocity_ * DEGREES_TO_RADIANS);
            }
        }
        const Vec3 scale = t.lossyScale();
        Vec2 half = c->HalfExtents();
        // A negative scale gives negative extents, which a box shape can't take: size 2 at scale
        // -3 gives -3, used as 3. The offset keeps its sign, so it is mirrored with the object.
        half = {std::max(std::fabs(half.x), MIN_HALF_EXTENT), std::max(std::fabs(half.y), MIN_HALF_EXTENT)};
        const Vec2 offset{c->offset.x * scale.x, c->offset.y * scale.y};
        // A Box2D shape is not resized in place, so a change of size, offset or trigger flag
        // replaces the fixture.
        if (!c->fixture_ || !(half == c->bodyHalfExtents_) || !(offset == c->bodyOffset_) ||
            c->fixture_->IsSensor() != c->isTrigger) {
            // Destroying a touching fixture makes Box2D report an end, and its replacement begins
            // the contact afresh in a later step. Resizing a collider in contact therefore shows
            // up as an exit followed by an enter.
            if (c->fixture_) c->body_->DestroyFixture(c->fixture_);
            b2PolygonShape box;
            // The box is given in the body's own space; the body's angle turns both it and the
            // offset.
            box.SetAsBox(half.x, half.y, b2Vec2(offset.x, offset.y), 0);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1;
            fixture.isSensor = c->isTrigger;
            fixture.userData.pointer = reinterpret_cast<std::uintptr_t>(c);
            c->fixture_ = c->body_->CreateFixture(&fixture);
            c->bodyHalfExtents_ = half;
            c->bodyOffset_ = offset;
            // Creating the fixture made Box2D recompute the mass from the area, so the collider's
            // own mass has to be applied again below.
            c->bodyMass_ = 0;
        }
        c->body_->SetGravityScale(c->gravityScale);
        // Negative damping would speed a body up, so a negative drag counts as none.
        c->body_->SetLinearDamping(std::max(c->linearDrag, 0.0f));
        c->body_->SetAngularDamping(std::max(c->angularDrag, 0.0f));
        if (c->body_->GetType() == b2_dynamicBody && c->mass > 0 && c->bodyMass_ != c->mass) {
            // Box2D's mass follows the shape's area; scale it (and the inertia with it) to the
            // collider's own mass.
            b2MassData data;
            c->body_->GetMassData(&data);
            if (data.mass > 0) {
                // The inertia is scaled first because it needs the old mass. A 2 by 3 box at
                // density 1 has mass 6; for a collider mass of 3 the inertia is halved and the
                // mass becomes 3.
                data.I *= c->mass / data.mass;
                data.mass = c->mass;
                c->body_->SetMassData(&data);
            }
            c->bodyMass_ = c->mass;
        }
        const Vec3 position = t.position();
        const float rotation = t.rotation();
        // For a dynamic body the transform wins only if it changed since the last sync. If a step
        // left the object at x = 5 and it is still there, the body keeps its own state; if game
        // code moved it to 8, the body jumps to 8. Other bodies are compared with their transform
        // on each sync.
        if (!(position == c->bodyPosition_) || rotation != c->bodyRotation_ || c->body_->GetType() != b2_dynamicBody) {
            const b2Vec2 p(position.x, position.y);
            const float angle = rotation * DEGREES_TO_RADIANS;
            if (!(c->body_->GetPosition() == p) || c->body_->GetAngle() != angle) {
                c->body_->SetTransform(p, angle);
                // A moved body must not sleep through its new contacts.
                if (c->body_->GetType() != b2_staticBody) c->body_->SetAwake(true);
            }
            c->bodyPosition_ = position;
            c->bodyRotation_ = rotation;
        }
        // Impulses change velocity at once: 6 on a mass of 3 adds 2. Box2D holds a force until its
        // next step, so one handed over during a query still counts there.
        if (c->body_->GetType() == b2_dynamicBody) {
            if (!(c->pendingImpulse_ == Vec2{})) {
                c->body_->ApplyLinearImpulseToCenter(b2Vec2(c->pendingImpulse_.x, c->pendingImpulse_.y), true);
            }
            if (!(c->pendingForce_ == Vec2{})) {
                c->body_->ApplyForceToCenter(b2Vec2(c->pendingForce_.x, c->pendingForce_.y), true);
            }
        }
        // Cleared for all body types, so a push on a static or kinematic body is dropped and does
        // not fire if it later turns dynamic.
        c->pendingImpulse_ = {};
        c->pendingForce_ = {};
    }
}

void Physics2D::Step(double seconds) {
    SyncBodies();
    world_->Step(static_cast<float>(seconds), VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    for (const auto& ref : colliders_) {
        Collider2D* c = ref.get();
        // Static bodies don't move in a step, so their transforms have nothing to take back.
        if (!c || !c->body_ || c->body_->GetType() == b2_staticBody) continue;
        // A kinematic body moves only by the velocity given to it; one standing still follows its
        // transform instead.
        if (c->body_->GetType() == b2_kinematicBody && c->body_->GetLinearVelocity() == b2Vec2_zero &&
            c->body_->GetAngularVelocity() == 0) {
            continue;
        }
        const b2Vec2 p = c->body_->GetPosition();
        Transform& t = c->transform();
        const Vec3 old = t.position();
        // Physics knows only x and y; the object keeps its depth.
        t.SetPosition({p.x, p.y, old.z});
        t.SetRotation(c->body_->GetAngle() / DEGREES_TO_RADIANS);
        // Reads the values back from the transform instead of storing p, so that any rounding on
        // the way is not taken for a move by game code at the next sync.
        c->bodyPosition_ = t.position();
        c->bodyRotation_ = t.rotation();
    }
    // Runs before delivery, so these pairs go out in the same batch as Box2D's own contacts.
    TrackKinematicContacts();
    DeliverContacts();
}

void Physics2D::DeliverContacts() {
    std::vector<ContactEvent> events;
    // Taking the list first keeps the loop valid when a callback disables a touching collider,
    // which records new contacts. Those wait for the next step's delivery.
    events.swap(contacts_);
    for (const ContactEvent& e : events) {
        // Either side may have gone while earlier callbacks ran.
        for (int side = 0; side < 2; ++side) {
            // Side 0 tells a's object about b, side 1 tells b's object about a.
            Collider2D* self = (side == 0 ? e.a : e.b).get();
            Collider2D* other = (side == 0 ? e.b : e.a).get();
            // With either collider gone there is no pair left to report, to this side or the
            // other.
            if (!self || !other) break;
            const bool trigger = self->isTrigger || other->isTrigger;
            // Works from a copy, because a callback may add or remove components on this object
            // and so change the list being walked.
            std::vector<Ref<Component>> receivers;
            for (const auto& c : self->object().components()) receivers.emplace_back(c.get());
            for (const Ref<Component>& r : receivers) {
                Component* c = r.get();
                if (!c || !c->isActiveAndEnabled() || c->object().IsBeingDestroyed()) continue;
                // Looked up again for each receiver, since the one before may have destroyed
                // either collider.
                Collider2D* a = (side == 0 ? e.a : e.b).get();
                Collider2D* b = (side == 0 ? e.b : e.a).get();
                if (!a || !b) break;
                if (trigger) {
                    if (e.begin) c->OnTriggerEnter(*b);
                    else c->OnTriggerExit(*b);
                } else {
                    const Collision2D collision{a, b};
                    if (e.begin) c->OnCollisionEnter(collision);
                    else c->OnCollisionExit(collision);
                }
            }
        }
    }
}

namespace {
// Every fixture whose box meets the area.
std::vector<b2Fixture*> FixturesIn(b2World& world, const b2AABB& area) {
    // Box2D compares slightly enlarged boxes here, so the result can hold near misses; callers
    // follow up with an exact shape test. Gathering first also lets them work after the query has
    // ended.
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* fixture) override {
            found.push_back(fixture);
            return true;
        }
    } query;
    world.QueryAABB(&query, area);
    return std::move(query.found);
}
}  // namespace

int Physics2D::OverlapCollider(const Collider2D& collider, const ContactFilter2D& filter,
                               std::span<Collider2D*> results) {
    if (results.empty() || !collider.body_ || !collider.fixture_ || !collider.isActiveAndEnabled()) return 0;
    SyncBodies();
    // Fetched after the sync, which may have replaced the fixture.
    const b2Fixture* self = collider.fixture_;
    int count = 0;
    for (b2Fixture* f : FixturesIn(*world_, self->GetAABB(0))) {
        Collider2D* other = ColliderOf(f);
        if (!other || other == &collider || !other->isActiveAndEnabled() || !filter.Passes(*other)) continue;
        if (!b2TestOverlap(self->GetShape(), 0, f->GetShape(), 0, self->GetBody()->GetTransform(),
                           f->GetBody()->GetTransform())) {
            continue;
        }
        results[static_cast<std::size_t>(count++)] = other;
        // Stops once the buffer is full, so further overlaps are left out in the world's order,
        // not by distance.
        if (static_cast<std::size_t>(count) == results.size()) break;
    }
    return count;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                const ContactFilter2D& filter) {
    std::vector<RaycastHit2D> hits;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // The negated comparisons also turn away NaN. An infinite distance has no end point to
    // compute.
    if (!(length > 0) || !(distance >= 0) || !std::isfinite(distance)) return hits;
    SyncBodies();
    const b2Vec2 from(origin.x, origin.y);
    // The direction is brought to length 1 first: (3, 4) with distance 10 ends at origin + (6, 8).
    const b2Vec2 to(origin.x + direction.x / length * distance, origin.y + direction.y / length * distance);
    b2AABB area;
    // Sorted per axis, because a ray pointing left or down ends below its start and the query
    // needs lower before upper.
    area.lowerBound = b2Vec2(std::min(from.x, to.x), std::min(from.y, to.y));
    area.upperBound = b2Vec2(std::max(from.x, to.x), std::max(from.y, to.y));
    for (b2Fixture* f : FixturesIn(*world_, area)) {
        Collider2D* c = ColliderOf(f);
        if (!c || !c->isActiveAndEnabled() || !filter.Passes(*c)) continue;
        // Box2D does not report a ray that starts inside a shape; such a collider is hit at once.
        if (f->TestPoint(from)) {
            hits.push_back({c, origin, 0});
            continue;
        }
        // A ray of no length can only hit what it starts in, which was handled above.
        if (distance == 0) continue;
        b2RayCastInput input;
        input.p1 = from;
        input.p2 = to;
        input.maxFraction = 1;
        b2RayCastOutput output;
        if (!f->RayCast(&output, input, 0)) continue;
        const b2Vec2 point = from + output.fraction * (to - from);
        // The fraction is a share of the whole ray: 0.25 of a distance of 10 is a hit at 2.5.
        hits.push_back({c, {point.x, point.y}, output.fraction * distance});
    }
    // The stable sort keeps hits at equal distance in the order the world gave them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 centre, float radius, const ContactFilter2D& filter) {
    std::vector<Collider2D*> found;
    if (!(radius >= 0) || !std::isfinite(radius)) return found;
    SyncBodies();
    b2CircleShape circle;
    circle.m_p = b2Vec2(0, 0);
    // A zero radius is allowed and acts as a very small circle.
    circle.m_radius = std::max(radius, MIN_HALF_EXTENT);
    const b2Transform at(b2Vec2(centre.x, centre.y), b2Rot(0));
    b2AABB area;
    circle.ComputeAABB(&area, at, 0);
    for (b2Fixture* f : FixturesIn(*world_, area)) {
        Collider2D* c = ColliderOf(f);
        if (!c || !c->isActiveAndEnabled() || !filter.Passes(*c)) continue;
        if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) continue;
        found.push_back(c);
    }
    return found;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, const ContactFilter2D& filter) {
    std::vector<Collider2D*> found;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return found;
    SyncBodies();
    // A tiny circle rather than TestPoint, so that a point on an edge counts as inside.
    b2CircleShape dot;
    dot.m_p = b2Vec2(0, 0);
    dot.m_radius = 1e-4f;
    const b2Transform at(b2Vec2(point.x, point.y), b2Rot(0));
    b2AABB area;
    dot.ComputeAABB(&area, at, 0);
    for (b2Fixture* f : FixturesIn(*world_, area)) {
        Collider2D* c = ColliderOf(f);
        if (!c || !c->isActiveAndEnabled() || !filter.Passes(*c)) continue;
        if (!b2TestOverlap(&dot, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) continue;
        found.push_back(c);
    }
    return found;
}

// Finds the overlaps that exist now, compares them with those of the previous step and records the
// differences. With pairs P and Q before and Q and R now, P ends, R begins and Q is not reported
// again.
void Physics2D::TrackKinematicContacts() {
    std::vector<KinematicPair> now;
    const auto same = [](const KinematicPair& p, Collider2D* a, Collider2D* b) {
        return p.a.get() == a && p.b.get() == b;
    };
    const auto find = [&same](const std::vector<KinematicPair>& pairs, Collider2D* a, Collider2D* b) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const KinematicPair& p) { return same(p, a, b); });
    };
    for (const auto& ref : colliders_) {
        Collider2D* c = ref.get();
        if (!c || !c->body_ || !c->fixture_ || !c->useFullKinematicContacts || !c->isActiveAndEnabled()) continue;
        if (c->body_->GetType() != b2_kinematicBody) continue;
        for (b2Fixture* f : FixturesIn(*world_, c->fixture_->GetAABB(0))) {
            Collider2D* other = ColliderOf(f);
            if (!other || other == c || !other->isActiveAndEnabled() || f->GetBody() == c->body_) continue;
            // Box2D pairs the dynamic ones itself.
            if (f->GetBody()->GetType() == b2_dynamicBody) continue;
            if (!b2TestOverlap(c->fixture_->GetShape(), 0, f->GetShape(), 0, c->body_->GetTransform(),
                               f->GetBody()->GetTransform())) {
                continue;
            }
            // One pair for two full-kinematic colliders that find each other.
            Collider2D* a = std::less<Collider2D*>()(c, other) ? c : other;
            Collider2D* b = a == c ? other : c;
            // Two colliders that both ask for full contacts reach this line twice with the same
            // ordered pair; only the first is kept.
            if (!find(now, a, b)) now.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b)});
        }
    }
    // What was left is told before what was met.
    for (const KinematicPair& p : kinematicPairs_) {
        // A collider disabled since the last step is missing from the new list, so its pairs end
        // here. If either collider no longer exists, no end is recorded.
        if (p.a && p.b && !find(now, p.a.get(), p.b.get())) contacts_.push_back(ContactEvent{p.a, p.b, false});
    }
    for (const KinematicPair& p : now) {
        if (!find(kinematicPairs_, p.a.get(), p.b.get())) contacts_.push_back(ContactEvent{p.a, p.b, true});
    }
    // Becomes the baseline for the next step.
    kinematicPairs_ = std::move(now);
}

// --- Collider2D

void Collider2D::OnEnable() {
    auto physics = Physics2D::For(scene());
    // Locked before each use, so the collider does not keep the world alive after its scene.
    world_ = physics;
    physics->Add(*this);
}

void Collider2D::OnDisable() {
    // The world may have gone with the scene already; then there is no body to remove, and the
    // pointers are simply cleared.
    if (auto physics = world_.lock()) physics->Remove(*this);
    body_ = nullptr;
    fixture_ = nullptr;
}

Vec2 Collider2D::velocity() const {
    // Without a body this is the value last set, or the one saved when the body was removed.
    if (!body_) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Collider2D::SetVelocity(Vec2 velocity) {
    // Stored even when there is a body, since Box2D ignores velocity on a static one; SyncBodies
    // applies the stored value when the body leaves static.
    velocity_ = velocity;
    if (body_) {
        body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
        // Wakes the body even for a zero velocity, which Box2D alone would not do.
        if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
    }
}

float Collider2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() / DEGREES_TO_RADIANS : angularVelocity_;
}

void Collider2D::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) {
        body_->SetAngularVelocity(degreesPerSecond * DEGREES_TO_RADIANS);
        if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
    }
}

void Collider2D::AddForce(Vec2 force, ForceMode mode) {
    // An impulse on a body is applied at once, once the body has its type and mass; forces, and
    // pushes before there is a body, wait for the next sync.
    if (mode == ForceMode::IMPULSE) {
        auto world = world_.lock();
        // Brings type and mass up to date first, so the impulse acts on the mass set by game code.
        // Skipped during a step, when bodies must not be changed.
        if (body_ && world && !world->world_->IsLocked()) world->SyncBodies();
        if (body_ && body_->GetType() == b2_dynamicBody && bodyMass_ == mass) {
            body_->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
            return;
        }
        // Pushes add up while they wait: (1, 0) and (2, 0) reach the body as a single (3, 0).
        pendingImpulse_ = pendingImpulse_ + force;
    } else {
        pendingForce_ = pendingForce_ + force;
    }
}

Vec2 BoxCollider2D::HalfExtents() const {
    const Vec3 scale = transform().lossyScale();
    // Size 2 at scale 3 gives 3. The sign of the scale is kept here and removed in SyncBodies.
    return {size.x * scale.x * 0.5f, size.y * scale.y * 0.5f};
}

}  // namespace engine
