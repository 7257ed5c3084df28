#pragma once
// The state machine's trace lines, written only while a machine's debug flag is on.
#include <string_view>

// Writes "[<frame count>] StateMachine: <state name><suffix>" to the log at information level.
void WriteStateMachineTrace(std::string_view stateName, std::string_view suffix);
