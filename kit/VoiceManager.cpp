/*
 * Maps voice types to the voices the manager holds as fields, and lists for each voice whether it
 * has talk sounds. The static lookup goes through the current instance to the member switch, which
 * returns the address of a field, so callers share one voice and a change made through the pointer
 * is seen by all of them.
 */
#include "kit/VoiceManager.h"
#include "engine/Slots.h"

// Null when there is no manager or no voice for the type, so callers must check. The pointer leads
// into the manager and must not outlive it.
Voice* VoiceManager::GetVoice(VoiceType vt) { return instance ? instance->VoiceOf(vt) : nullptr; }

Voice* VoiceManager::VoiceOf(VoiceType vt) {
    switch (vt) {
        case VoiceType::PLAYER: return &playerVoice;
        case VoiceType::ENEMY: return &enemyVoice;
        case VoiceType::SENSEI: return &senseiVoice;
        case VoiceType::SHOP_KEEPER: return &shopKeeperVoice;
        case VoiceType::POOR_DEVELOPER: return &poorDeveloperVoice;
        case VoiceType::WAVE_MASTER: return &waveMasterVoice;
        case VoiceType::GUT_MASTER: return &gutMasterVoice;
        case VoiceType::SHADOW_MASTER: return &shadowMasterVoice;
        case VoiceType::FANG_MASTER: return &fangMasterVoice;
        case VoiceType::SENSEI_BACKWARDS: return &senseiBackwardsVoice;
        case VoiceType::LLAMA: return &llamaVoice;
        case VoiceType::RIRA: return &riraVoice;
        case VoiceType::DREAMSCAPE_SPIRIT: return &dreamscapeSpiritVoice;
        // Listed by name, with no default case, so a compiler can warn when a new type is not
        // handled.
        case VoiceType::NONE: break;
    }
    return nullptr;
}

void VoiceManager::ListSlots(engine::SlotList& slots) const {
    slots.Owner("VoiceManager");
    // Only talk variants are tested: a voice with shouts but no talk sounds passes false.
    slots.Add("playerVoice", !playerVoice.talk.variants.empty());
    slots.Add("enemyVoice", !enemyVoice.talk.variants.empty());
    slots.Add("senseiVoice", !senseiVoice.talk.variants.empty());
    slots.Add("senseiBackwardsVoice", !senseiBackwardsVoice.talk.variants.empty());
    slots.Add("shopKeeperVoice", !shopKeeperVoice.talk.variants.empty());
    slots.Add("poorDeveloperVoice", !poorDeveloperVoice.talk.variants.empty());
    slots.Add("waveMasterVoice", !waveMasterVoice.talk.variants.empty());
    slots.Add("shadowMasterVoice", !shadowMasterVoice.talk.variants.empty());
    slots.Add("gutMasterVoice", !gutMasterVoice.talk.variants.empty());
    slots.Add("fangMasterVoice", !fangMasterVoice.talk.variants.empty());
    slots.Add("llamaVoice", !llamaVoice.talk.variants.empty());
    slots.Add("riraVoice", !riraVoice.talk.variants.empty());
    slots.Add("dreamscapeSpiritVoice", !dreamscapeSpiritVoice.talk.variants.empty());
}
