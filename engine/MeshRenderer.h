#pragma once
// Draws a mesh (a background quad) with a material. Materials are shared between renderers: a
// change to a shared material shows on every renderer that uses it.
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Material {
public:
    explicit Material(std::string name = {}) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // The offset of a named texture of the material; (0, 0) for one never set.
    Vec2 GetTextureOffset(const std::string& textureName) const {
        auto it = offsets_.find(textureName);
        return it == offsets_.end() ? Vec2{} : it->second;
    }
    void SetTextureOffset(const std::string& textureName, Vec2 offset) { offsets_[textureName] = offset; }

private:
    std::string name_;
    std::map<std::string, Vec2> offsets_;
};

class MeshRenderer : public Component {
public:
    std::shared_ptr<Material> sharedMaterial;
    int sortingOrder = 0;
};

}  // namespace engine
