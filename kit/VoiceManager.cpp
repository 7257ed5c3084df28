#include "kit/VoiceManager.h"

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
        case VoiceType::NONE: break;
    }
    return nullptr;
}
