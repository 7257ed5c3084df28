#pragma once
// Statics that hold a run's state (a log-in, an input history, a subscriber list) register here
// how to put themselves back. When the last live scene is destroyed every registered reset runs,
// so the next scene, and the next test, starts clean without a list of its own to keep.
//
// Register next to the statics, in the source file of their class:
//   [[maybe_unused]] const bool REGISTERED =
//       engine::SceneStatics::Register([] { Foo::count = 0; Foo::names.clear(); });
#include <functional>

namespace engine {

class SceneStatics {
public:
    // Adds a reset. Returns true, so that it can initialise a namespace-scope constant.
    static bool Register(std::function<void()> reset);
    // Runs every reset, in the order they were registered.
    static void ResetAll();
};

}  // namespace engine
