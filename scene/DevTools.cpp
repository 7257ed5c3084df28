// A script's dev reaches the developer tools of the scene it runs on.
#include "scene/SceneBuilder.h"
#include "tools/DevTools.h"

std::string RunDevTool(engine::Scene&, const std::string& name, const std::string& value) {
    return devtools::Run(name, value);
}
