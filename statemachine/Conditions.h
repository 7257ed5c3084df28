#pragma once
// Every transition condition, for the machine builders.
#include "statemachine/AnimationConditions.h"
#include "statemachine/EnemyConditions.h"
#include "statemachine/FightConditions.h"
#include "statemachine/InputConditions.h"
#include "statemachine/LogicConditions.h"
#include "statemachine/PlayerConditions.h"
#include "statemachine/ResourceConditions.h"
#include "statemachine/TimingConditions.h"
