#pragma once
// The lessons' pieces (the llama fights and the dash): the training bag and its sensei, the tears,
// and the large front-facing head of the power-up (its animator plays "Talk") with its grin. The
// dream's controller holds them and runs the lessons, which end with it.
#include <utility>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

class SpaceDreamPunchingBag;
class SpaceDreamSensei;

class SpaceDreamLessons {
public:
    // As the dream's place builds them (any may be missing in a bare test).
    struct Pieces {
        engine::Ref<SpaceDreamPunchingBag> punchingBag;
        engine::Ref<SpaceDreamSensei> senseiGhost;
        engine::Ref<engine::Object> tearsEffect;
        engine::Ref<engine::SpriteRenderer> frontFacingQzbr;
        engine::SpritePtr frontFacingQzbrGrin;
        engine::AudioClipPtr llamaScreamSound, youNeedMorePowerSound;
    };

    void SetPieces(Pieces pieces) { pieces_ = std::move(pieces); }
    const Pieces& pieces() const { return pieces_; }

private:
    Pieces pieces_;
};
