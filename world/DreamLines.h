#pragma once
// What the dream's pieces (and the opening street's) share to speak and to sound: a line of the
// intro's text file, a bubble typing one, the player's x and a sound the player plays.
#include <string>

#include "engine/Audio.h"
#include "engine/Routine.h"
#include "kit/VoiceManager.h"

class Speak;

namespace dreamlines {

// The text of the intro's language file under that key.
std::string Intro(const std::string& key);

// The bubble types the intro's line under that key.
engine::Routine SpeakIntro(Speak& bubble, const std::string& key, bool thenDie, VoiceManager::VoiceType voice);

// The player's x; 0 without a player.
float PlayerX();

// The player plays the clip; nothing without a player or a clip.
void PlayerSound(const engine::AudioClipPtr& clip, float volume, float pitch = 1);

}  // namespace dreamlines
