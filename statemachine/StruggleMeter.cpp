#include "statemachine/StruggleMeter.h"

#include <utility>

#include "engine/Log.h"
#include "fighters/Character.h"

void StruggleMeter::EndStrugglePrematurely() {
    if (instance) ++instance->prematureEnds;
}

void StruggleMeter::Struggle(Character* source, Character* target, OnFinish onFinish, int maxSeconds,
                             bool failOnTimeUp) {
    if (!instance) {
        engine::Log::Warning("StruggleMeter: no meter in the scene; the clinch does not open");
        return;
    }
    instance->source = engine::Ref<Character>(source);
    instance->target = engine::Ref<Character>(target);
    instance->onFinish = std::move(onFinish);
    instance->maxSeconds = maxSeconds;
    instance->alwaysFailOnTimeUp = failOnTimeUp;
}
