#include "world/SpaceDreamController.h"
