#pragma once
// Pointer events on UI rectangles and world objects. A PointerEvents component on an object with a
// UIRect receives onPointerDown when a touch (or the mouse's first button) goes down over it while
// it is the topmost such rectangle, and onPointerUp when that same touch ends, wherever it ends.
// The on-screen buttons are built from these. A pointer that goes down on no rectangle reaches a
// PointerEvents on an object whose collider holds the main camera's world point under it (the
// one nearest the camera, the first in the physics world's order on a tie), in the same way.
#include <map>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Scene;

class PointerEvents : public Component {
public:
    // Called with the pointer's screen position.
    Event<Vec2> onPointerDown;
    Event<Vec2> onPointerUp;
};

// Turns the frame's touches and the mouse into pointer events. Each scene has one and runs it in
// its frame's input phase (after the host's Input::BeginFrame), so the events of a frame reach the
// game before its Update.
class PointerDispatcher {
public:
    // The pointer id used for the mouse's first button. A touch with this finger id is the mouse
    // seen as a touch (window host) and makes no pointer events of its own.
    static constexpr int MOUSE_POINTER = -1;

    void Dispatch(Scene& scene);
    // The topmost active PointerEvents whose rectangle holds the point: the last one in
    // hierarchy order (later siblings are drawn over earlier ones), or none.
    static PointerEvents* FindTopmost(const Scene& scene, Vec2 screenPoint);
    // The world object under the screen point, as above, or none (also with no main camera).
    static PointerEvents* FindInWorld(Scene& scene, Vec2 screenPoint);

private:
    void Down(Scene& scene, int pointer, Vec2 position);
    void Up(int pointer, Vec2 position);

    // The target each pointer went down on; it gets the pointer's up event.
    std::map<int, Ref<PointerEvents>> pressed_;
};

}  // namespace engine
