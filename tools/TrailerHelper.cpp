#include "tools/TrailerHelper.h"
