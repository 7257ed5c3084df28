#pragma once
// The world's layout as the server describes it: a zone and its areas in order (records/Stages.h).
#include "records/Stages.h"

namespace server {

using Area = WorldArea;
using Zone = WorldZone;

}  // namespace server
