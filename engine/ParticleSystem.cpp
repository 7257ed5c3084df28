/*
 * Keeps a playing flag and a start time; enabling may start a run, disabling ends it, and Update
 * ends a non-looping one after duration.
 */
#include "engine/ParticleSystem.h"

#include "engine/Time.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    startedAt_ = Time::time();
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { playing_ = false; }

void ParticleSystem::Update() {
    if (playing_ && !loop && Time::time() - startedAt_ >= duration) playing_ = false;
}

}  // namespace engine
