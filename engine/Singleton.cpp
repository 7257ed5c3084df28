/*
 * Builds the error for a second live singleton, using the class's demangled name, or the raw one
 * if demangling fails.
 */
#include "engine/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "engine/Assert.h"

namespace engine {

void FailSecondSingleton(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string name = (status == 0 && readable) ? readable : type.name();
    // The demangler's buffer is malloc'ed; free accepts null.
    std::free(readable);
    Fail(name + ": a second one came alive while the first still lives; a scene holds one " + name +
         " (destroy the first before making another)");
}

}  // namespace engine
