/*
 * Words the three errors behind a null result of TemplateOf::Instantiate, keeping the log and the
 * demangler out of the template header.
 */
#include "engine/TemplateOf.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/Log.h"

namespace engine::template_of {

namespace {

std::string Readable(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'd buffer, so the text is copied into name before the buffer
    // is freed. On failure the raw type name is used, and freeing null does nothing.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : type.name();
    std::free(readable);
    return name;
}

std::string Called(const std::string& name) { return name.empty() ? "(unnamed)" : name; }

}  // namespace

void LogMissing(const std::string& name, const std::type_info& type) {
    Log::Error("Template " + Called(name) + " is not set; no " + Readable(type) + " made");
}

void LogMadeNothing(const std::string& name, const std::type_info& type) {
    Log::Error("Template " + Called(name) + " made nothing; no " + Readable(type) + " made");
}

void LogWithout(const std::string& name, const std::type_info& type) {
    Log::Error("Template " + Called(name) + " makes an object that has no " + Readable(type) + "; it is destroyed");
}

}  // namespace engine::template_of
