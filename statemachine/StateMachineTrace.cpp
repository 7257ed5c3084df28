/*
 * Joins the frame count, state name and suffix into one string, so each trace is one log entry.
 */
#include "statemachine/StateMachineTrace.h"

#include <string>

#include "engine/Log.h"
#include "engine/Time.h"

void WriteStateMachineTrace(std::string_view stateName, std::string_view suffix) {
    std::string line = "[" + std::to_string(engine::Time::frameCount()) + "] StateMachine: ";
    line += stateName;
    line += suffix;
    engine::Log::Info(line);
}
