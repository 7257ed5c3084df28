#pragma once
// A material: a shader (known by name; two materials with the same shader name use the same
// shader) and named properties. Materials are shared between renderers: a change to a shared
// material shows on every renderer that uses it. Copying one makes an independent material with
// the same shader and properties.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace engine {

class Material {
public:
    explicit Material(std::string name = {}, std::string shader = {})
        : name_(std::move(name)), shader_(std::move(shader)) {}
    const std::string& name() const { return name_; }
    const std::string& shader() const { return shader_; }
    bool HasSameShader(const Material& other) const { return shader_ == other.shader_; }

    // The offset of a named texture of the material; (0, 0) for one never set.
    Vec2 GetTextureOffset(const std::string& textureName) const {
        auto it = offsets_.find(textureName);
        return it == offsets_.end() ? Vec2{} : it->second;
    }
    void SetTextureOffset(const std::string& textureName, Vec2 offset) { offsets_[textureName] = offset; }

    // A named colour property ("_Color"); none for one never set.
    std::optional<Color> GetColor(const std::string& property) const {
        auto it = colors_.find(property);
        if (it == colors_.end()) return std::nullopt;
        return it->second;
    }
    void SetColor(const std::string& property, Color color) { colors_[property] = color; }
    // A named number property ("_Cutoff"); none for one never set.
    std::optional<float> GetFloat(const std::string& property) const {
        auto it = floats_.find(property);
        if (it == floats_.end()) return std::nullopt;
        return it->second;
    }
    void SetFloat(const std::string& property, float value) { floats_[property] = value; }

private:
    std::string name_;
    std::string shader_;
    std::map<std::string, Vec2> offsets_;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
