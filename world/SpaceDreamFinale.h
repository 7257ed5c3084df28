#pragma once
// The finale's pieces and its count: the white its flashes and fades colour, the sprite the
// front-facing head soars away as, the sounds of the transformation's lines, and how many alerts
// the waking's check-in has shown. The dream's controller holds it and runs the finale's
// routines, which end with it.
#include <utility>

#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class SpaceDreamFinale {
public:
    // As the dream's place builds them (any may be missing in a bare test).
    struct Pieces {
        engine::Ref<engine::Object> whiteFlash;
        engine::SpritePtr qzbrSoarSprite;
        engine::AudioClipPtr howCouldHeBurnThemAllSmallSound, howCouldHeBurnThemAllBigSound;
    };

    void SetPieces(Pieces pieces) { pieces_ = std::move(pieces); }
    const Pieces& pieces() const { return pieces_; }

    // The check-in's alerts: none when it begins, one more each time one is due.
    int resumeAlertsShown() const { return resumeAlertsShown_; }
    void BeginCheckIn() { resumeAlertsShown_ = 0; }
    void CountResumeAlert() { ++resumeAlertsShown_; }

private:
    Pieces pieces_;
    int resumeAlertsShown_ = 0;
};
