#pragma once
// A body's hair: a layer of its own by style name, with the normal hair (tinted with the
// character's hair colour, lit by the scene) and the "super" hair shown while transformed (its own
// art when there is some, a fixed pale-green tint, unlit). The layer can be hidden under a hat and
// remembers which look to show when it comes back.
#include <array>
#include <string>
#include <string_view>

#include "engine/Color32.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SpriteRenderer.h"

class Hair : public engine::Component {
public:
    // The style's name as the server stores it; empty for a bald head.
    std::string hairName;
    // The normal and the transformed hair; none when bald.
    engine::Ref<engine::SpriteRenderer> mainHair;
    engine::Ref<engine::SpriteRenderer> superHair;
    // The selected look: normal (true) or super.
    bool isShowingNormal = true;
    bool isHidden = false;

    // The tint of the super hair.
    static constexpr engine::Color32 SUPER_TINT{141, 255, 204, 255};
    static constexpr std::string_view ART_FOLDER = "art/Character/Hair_";

    // The style names there is art for.
    static const std::array<std::string_view, 17>& StyleNames();
    static bool IsKnownStyle(std::string_view name);

    // A new hair object "Hair_" + name with both renderers (the super one off). An empty name
    // makes a bald hair. The name comes from the server (other players' too) and picks an asset
    // path, so only the known style names are taken: any other is logged and made bald. The
    // caller hangs it on a body (Paperdoll::SetHair).
    static Hair* Generate(const std::string& name);

    // The styles.
    static Hair* Bald() { return Generate(""); }
    static Hair* Balding() { return Generate("Balding"); }
    static Hair* SimpleShort() { return Generate("SimpleShort"); }
    static Hair* Bob() { return Generate("Bob"); }
    static Hair* Swept() { return Generate("Swept"); }
    static Hair* Quiffard() { return Generate("Quiffard"); }
    static Hair* Mohawk() { return Generate("Mohawk"); }
    static Hair* Spiky() { return Generate("SpikyShort"); }
    static Hair* Afro() { return Generate("Afro"); }
    static Hair* Afro2() { return Generate("Afro2"); }
    static Hair* Flarecrest() { return Generate("Flarecrest"); }
    static Hair* Dreads() { return Generate("Dreads"); }
    static Hair* CrewCut() { return Generate("CrewCut"); }
    static Hair* Manbun() { return Generate("Manbun"); }
    static Hair* SimpleBun() { return Generate("SimpleBun"); }
    static Hair* Elegant() { return Generate("Elegant"); }
    static Hair* LongFull() { return Generate("LongFull"); }
    static Hair* LongPixie() { return Generate("LongPixie"); }

    // Plays the state on both renderers' animators.
    void Play(std::string_view anim);
    void SetSortOrder(int number);
    // Colours the normal hair only; the super hair keeps its tint.
    void SetColor(const engine::Color& color);
    // The normal hair's colour in 8-bit channels; white without one.
    engine::Color32 GetColor() const;

    // Select a look; unless hidden it shows at once.
    void ShowNormal();
    void ShowSuper();
    // Hides both; Show brings back the selected look.
    void Hide();
    void Show();
    bool IsHidden() const { return isHidden; }

private:
    engine::SpriteRenderer* AddRenderer(bool isSuper);
};
