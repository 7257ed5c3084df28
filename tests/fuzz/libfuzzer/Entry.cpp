// The libFuzzer entry point of one target; DOJO_FUZZ_TARGET names the target function.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DOJO_FUZZ_TARGET(data, size);
}
