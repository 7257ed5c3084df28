#pragma once
// Runs one hook so that its failure stays its own: an exception is logged and the frame goes on.
// A failed check (CheckFailure, what a test's assert handler throws) is let through to the test.
#include <exception>
#include <string>

#include "engine/Assert.h"
#include "engine/Log.h"

namespace engine {

template <typename F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const CheckFailure&) {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " threw an unknown error");
    }
}

}  // namespace engine
