/*
 * Turns a frame's touches and mouse button state into calls on PointerEvents components. Dispatch
 * reads Input and calls Down or Up for each pointer that changed. Down searches the UI rectangles
 * first and the world colliders only when no rectangle holds the point, then stores the result in
 * pressed_ under the pointer's id. Up takes its target from that map and makes no new search,
 * which is how a press and its release reach the same component even after the pointer has moved
 * away.
 */
#include "engine/Pointer.h"

#include <limits>

#include "engine/Camera.h"
#include "engine/Collider2D.h"
#include "engine/Guarded.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics2D.h"
#include "engine/Scene.h"
#include "engine/UIRect.h"

namespace engine {
namespace {

// Visits a parent before its children and overwrites found on each hit, so the last hit in
// hierarchy order wins and a child beats its parent. An inactive object cuts off its whole
// subtree, while a disabled PointerEvents only rules out itself.
void FindTopmostIn(Object& object, Vec2 point, PointerEvents*& found) {
    if (!object.activeInHierarchy()) return;
    if (auto* events = object.GetComponent<PointerEvents>(); events && events->enabled()) {
        if (auto* rect = object.GetComponent<UIRect>(); rect && rect->ContainsScreenPoint(point)) found = events;
    }
    for (Transform* child : object.transform().children()) FindTopmostIn(child->object(), point, found);
}

}  // namespace

PointerEvents* PointerDispatcher::FindTopmost(const Scene& scene, Vec2 screenPoint) {
    PointerEvents* found = nullptr;
    for (Object* root : scene.RootObjects()) FindTopmostIn(*root, screenPoint, found);
    return found;
}

PointerEvents* PointerDispatcher::FindInWorld(Scene& scene, Vec2 screenPoint) {
    const Camera* camera = Camera::main();
    if (!camera) return nullptr;
    const Vec3 world = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    PointerEvents* found = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (Collider2D* collider : Physics2D::For(scene)->OverlapPointAll({world.x, world.y}, {})) {
        Object& object = collider->object();
        auto* events = object.GetComponent<PointerEvents>();
        // Objects with a UIRect belong to FindTopmost; taking them here as well would let a
        // rectangle be hit through its collider.
        if (!events || !events->enabled() || object.GetComponent<UIRect>()) continue;
        const float z = collider->transform().position().z;
        // The strict comparison keeps the earlier collider on a tie: depths 5, 2, 2 pick the
        // second one.
        if (!found || z < nearest) {
            found = events;
            nearest = z;
        }
    }
    return found;
}

void PointerDispatcher::Down(Scene& scene, int pointer, Vec2 position) {
    PointerEvents* target = FindTopmost(scene, position);
    if (!target) target = FindInWorld(scene, position);
    // A miss is stored too, so it replaces whatever this pointer id pressed before.
    pressed_[pointer] = target;
    if (target) Guarded("A pointer-down handler", [&] { target->onPointerDown(position); });
}

void PointerDispatcher::Up(int pointer, Vec2 position) {
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return;
    // The target is copied out and its entry erased before the handler runs, so the press is
    // already over for any code the handler calls. The Ref reads empty if the target was destroyed
    // during the press.
    const Ref<PointerEvents> target = it->second;
    pressed_.erase(it);
    if (target) Guarded("A pointer-up handler", [&] { target->onPointerUp(position); });
}

void PointerDispatcher::Dispatch(Scene& scene) {
    for (const Touch& touch : Input::touches()) {
        // The window host's mouse is also a touch; its button below makes its pointer events.
        if (touch.fingerId == MOUSE_POINTER) continue;
        if (touch.phase == TouchPhase::BEGAN) {
            Down(scene, touch.fingerId, touch.position);
        } else if (touch.phase == TouchPhase::ENDED || touch.phase == TouchPhase::CANCELLED) {
            Up(touch.fingerId, touch.position);
        }
    }
    // A button that went both down and up since the last frame and is held now was released
    // first: its up comes before the new down, so the press that is still held is not lost.
    const bool upFirst = Input::GetMouseButton(0);
    if (upFirst && Input::GetMouseButtonUp(0)) Up(MOUSE_POINTER, Input::mousePosition());
    if (Input::GetMouseButtonDown(0)) Down(scene, MOUSE_POINTER, Input::mousePosition());
    // With the button no longer held, a click that began and ended within one frame goes down
    // first, so Up finds the entry that Down has just made.
    if (!upFirst && Input::GetMouseButtonUp(0)) Up(MOUSE_POINTER, Input::mousePosition());
}

}  // namespace engine
