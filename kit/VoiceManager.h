#pragma once
// One voice per kind of speaker, which characters and speech bubbles play.
#include "engine/Singleton.h"
#include "kit/Voice.h"

class VoiceManager : public engine::Singleton<VoiceManager, engine::SingletonClaim::FIRST_WOKEN> {
public:
    // Stored as the integer value by characters, speech bubbles and scripted speakers.
    enum class VoiceType {
        NONE = 0,
        PLAYER = 1,
        ENEMY = 2,
        SENSEI = 3,
        SHOP_KEEPER = 4,
        POOR_DEVELOPER = 5,
        WAVE_MASTER = 6,
        GUT_MASTER = 7,
        SHADOW_MASTER = 8,
        FANG_MASTER = 9,
        SENSEI_BACKWARDS = 10,
        LLAMA = 11,
        RIRA = 12,
        DREAMSCAPE_SPIRIT = 13,
    };

    // `instance` is the first voice manager woken; later ones leave it.

    // Set by the scene.
    Voice playerVoice, enemyVoice, senseiVoice, senseiBackwardsVoice, shopKeeperVoice, poorDeveloperVoice,
        waveMasterVoice, shadowMasterVoice, gutMasterVoice, fangMasterVoice, llamaVoice, riraVoice,
        dreamscapeSpiritVoice;

    // The voice of that kind on the scene's voice manager; NONE, a value outside the enumeration
    // or no voice manager gives none.
    static Voice* GetVoice(VoiceType vt);
    void ListSlots(engine::SlotList& slots) const override;

private:
    Voice* VoiceOf(VoiceType vt);
};
