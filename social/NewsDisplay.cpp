#include "social/NewsDisplay.h"
