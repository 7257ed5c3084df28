#include "shell/MapZoneMenu.h"
