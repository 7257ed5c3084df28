#include "statemachine/StruggleMeter.h"

void StruggleMeter::EndStrugglePrematurely() {
    if (instance) ++instance->prematureEnds;
}
