/*
 * Looks up intro lines and feeds them to a speech bubble, and wraps the player singleton so that a
 * missing player gives callers a zero position or silence instead of a null dereference.
 */
#include "world/DreamLines.h"

#include "engine/Transform.h"
#include "fighters/Player.h"
#include "kit/Lang.h"
#include "shell/Speak.h"

namespace dreamlines {

std::string Intro(const std::string& key) { return Lang::GetInstance().GetString(Lang::File::INTRO, key); }

engine::Routine SpeakIntro(Speak& bubble, const std::string& key, bool thenDie, VoiceManager::VoiceType voice) {
    return bubble.DoSpeak(Intro(key), thenDie, voice);
}

float PlayerX() { return Player::instance ? Player::instance->transform().position().x : 0; }

void PlayerSound(const engine::AudioClipPtr& clip, float volume, float pitch) {
    if (Player* p = Player::instance; p && clip) p->PlaySound(clip, volume, pitch);
}

}  // namespace dreamlines
