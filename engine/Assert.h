#pragma once
// Programmer errors: a failed check names the remedy. The handler is replaceable so tests can
// turn a failed check into an exception; by default it logs and aborts.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// What a test handler throws; the engine lets it through its callback guards.
struct CheckFailure : std::logic_error {
    explicit CheckFailure(const std::string& message) : std::logic_error(message) {}
};

using AssertHandler = std::function<void(std::string_view message)>;

// Sets the handler and returns the previous one.
AssertHandler SetAssertHandler(AssertHandler handler);

void Check(bool condition, std::string_view message);
[[noreturn]] void Fail(std::string_view message);

}  // namespace engine
