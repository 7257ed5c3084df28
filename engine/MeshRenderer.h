#pragma once
// Draws a mesh (a background quad) with a material (engine/Material.h).
#include <memory>

#include "engine/Component.h"
#include "engine/Material.h"

namespace engine {

class MeshRenderer : public Component {
public:
    std::shared_ptr<Material> sharedMaterial;
    int sortingOrder = 0;
};

}  // namespace engine
