#include "items/Shopkeeper.h"
