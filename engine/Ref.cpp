/*
 * Chooses the failure message for a used empty Ref, telling a destroyed target from one that was
 * never set.
 */
#include "engine/Ref.h"

#include "engine/Assert.h"

namespace engine {

void FailEmptyRef(bool targetDestroyed) {
    if (targetDestroyed) {
        Fail("A Ref was used after its target was destroyed: test it (if (ref) ...) before use, and again after "
             "every wait");
    }
    Fail("An empty Ref was used: set it (the scene builder sets scene references) or test it (if (ref) ...) "
         "before use");
}

}  // namespace engine
