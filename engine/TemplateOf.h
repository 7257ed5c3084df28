#pragma once
// A template whose object carries the component its callers work with: Instantiate makes the
// object and hands back that component, checked here once, so no caller finds and null-checks it.
// It can be set from any factory (a scene value) or loaded from the catalogue by path.
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/AssetCatalog.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

namespace template_of {
// The log lines of a failed Instantiate; each names the template and the component's type.
void LogMissing(const std::string& name, const std::type_info& type);
void LogMadeNothing(const std::string& name, const std::type_info& type);
void LogWithout(const std::string& name, const std::type_info& type);
}  // namespace template_of

template <typename T>
class TemplateOf {
public:
    TemplateOf() = default;
    // name: how the log calls the template (its catalogue path, or what it is for).
    template <typename F>
        requires std::is_invocable_r_v<Object*, F&, Scene&, Transform*> &&
                 (!std::same_as<std::decay_t<F>, TemplateOf>)
    TemplateOf(F factory, std::string name = {}) : factory_(std::move(factory)), name_(std::move(name)) {}

    // The template at the catalogue path; an empty one when there is none.
    static TemplateOf Load(std::string_view path) { return {AssetCatalog::LoadTemplate(path), std::string(path)}; }
    // Every template under the folder, in the catalogue's order; each is named by its place.
    static std::vector<TemplateOf> LoadAll(std::string_view folder) {
        std::vector<TemplateOf> all;
        for (Template& factory : AssetCatalog::LoadAllTemplates(folder)) {
            all.emplace_back(std::move(factory), std::string(folder) + " #" + std::to_string(all.size()));
        }
        return all;
    }

    explicit operator bool() const { return static_cast<bool>(factory_); }
    const std::string& name() const { return name_; }

    // Makes the object (under the parent when one is given) and returns its T. With no template,
    // one that makes nothing, or an object without a T: an error names the template and the type,
    // what was made is destroyed, and the result is null.
    T* Instantiate(Scene& scene, Transform* parent = nullptr) const {
        if (!factory_) {
            template_of::LogMissing(name_, typeid(T));
            return nullptr;
        }
        Object* object = factory_(scene, parent);
        if (!object) {
            template_of::LogMadeNothing(name_, typeid(T));
            return nullptr;
        }
        T* component = object->GetComponent<T>();
        if (!component) {
            template_of::LogWithout(name_, typeid(T));
            scene.Destroy(object);
            return nullptr;
        }
        return component;
    }

private:
    Template factory_;
    std::string name_;
};

}  // namespace engine
