#pragma once
// The references a component reads that its place must fill (scene objects, templates, sprites,
// clips, registry entries), each by name with whether it is filled. A component lists them in
// Component::ListSlots; a check over the built scene names every one nothing fills.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class SlotList {
public:
    struct Slot {
        std::string name;
        bool filled = false;
    };

    // The component whose slots follow ("Prefabs"); each slot is named "<component>.<slot>".
    void Owner(std::string_view component) { owner_ = std::string(component); }

    void Add(std::string_view name, bool filled) { slots_.push_back({owner_ + "." + std::string(name), filled}); }
    template <typename T>
    void Add(std::string_view name, const Ref<T>& ref) {
        Add(name, static_cast<bool>(ref));
    }
    template <typename T>
    void Add(std::string_view name, const std::shared_ptr<T>& asset) {
        Add(name, asset != nullptr);
    }
    template <typename R, typename... A>
    void Add(std::string_view name, const std::function<R(A...)>& made) {
        Add(name, static_cast<bool>(made));
    }
    // A typed template (TemplateOf) and anything else that says whether it is set.
    template <typename T>
        requires requires(const T& t) { static_cast<bool>(t); }
    void Add(std::string_view name, const T& set) {
        Add(name, static_cast<bool>(set));
    }
    // A list is filled when it has entries and none of them is empty.
    template <typename T>
    void Add(std::string_view name, const std::vector<T>& list) {
        bool filled = !list.empty();
        for (const T& each : list) filled = filled && static_cast<bool>(each);
        Add(name, filled);
    }

    const std::vector<Slot>& slots() const { return slots_; }

private:
    std::string owner_;
    std::vector<Slot> slots_;
};

}  // namespace engine
