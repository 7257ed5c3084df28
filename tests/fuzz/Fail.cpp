/*
 * Sends a broken rule to one process-wide handler, which prints it to stderr and aborts until
 * SetFailureHandler replaces it; passing null restores that default.
 */
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzTargets.h"

namespace fuzz {
namespace {

void AbortOnFailure(const std::string& rule) {
    std::fprintf(stderr, "fuzz: rule broken: %s\n", rule.c_str());
    std::abort();
}

FailureHandler handler = AbortOnFailure;

}  // namespace

void SetFailureHandler(FailureHandler newHandler) { handler = newHandler ? newHandler : AbortOnFailure; }

void Fail(const std::string& rule) { handler(rule); }

}  // namespace fuzz
