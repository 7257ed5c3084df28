/*
 * Makes failed engine checks throw during a test, then puts the previous handler back.
 */
#include "tests/support/SceneFixture.h"

namespace testsupport {

SceneTest::SceneTest() {
    previousHandler_ = engine::SetAssertHandler(
        [](std::string_view message) { throw engine::CheckFailure(std::string(message)); });
}

SceneTest::~SceneTest() { engine::SetAssertHandler(std::move(previousHandler_)); }

}  // namespace testsupport
