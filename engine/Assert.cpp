#include "engine/Assert.h"

#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace engine {
namespace {
AssertHandler& Handler() {
    static AssertHandler h;
    return h;
}
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    AssertHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void Check(bool condition, std::string_view message) {
    if (!condition) Fail(message);
}

void Fail(std::string_view message) {
    if (Handler()) Handler()(message);
    // A handler that returns still must not let the caller continue on a broken invariant.
    Log::Error(std::string("Check failed: ") + std::string(message));
    std::abort();
}

}  // namespace engine
