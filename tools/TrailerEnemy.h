#pragma once
// The enemy a trailer recording steers by hand. It fights as any enemy does until the trailer
// tools give it its own controls; what sets it apart now is that GetEnemy puts it in place of the
// template's own enemy while the tools ask for hand-steered enemies.
#include "combat/Enemy.h"

class TrailerEnemy : public Enemy {};
