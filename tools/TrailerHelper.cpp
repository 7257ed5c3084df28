#include "tools/TrailerHelper.h"

#include "engine/Object.h"
#include "tools/TrailerEnemy.h"

Enemy* TrailerHelper::AddTrailerEnemy(engine::Object& object) const { return object.AddComponent<TrailerEnemy>(); }
