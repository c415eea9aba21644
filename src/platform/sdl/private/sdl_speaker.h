#pragma once

#include <SDL.h>

#include "platform/sdl/private/sdl_handles.h"
#include "platform/sdl/private/square_wave.h"

namespace qzgfx::sdl {

// The PC speaker on the sound card. Without a sound card it stays silent
// and never waits.
class SdlSpeaker {
 public:
  SdlSpeaker();
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;
  ~SdlSpeaker();

  // Waits while an earlier tone still sounds, then starts this one and
  // returns while it sounds.
  void play(int frequencyHz, double seconds);

 private:
  static void fillBuffer(void* speaker, Uint8* stream, int length);

  // Posted by the sound card's thread each time a tone ends, for a play
  // that waits for it.
  SemaphoreHandle toneEnded_{SDL_CreateSemaphore(0)};
  SDL_AudioDeviceID device_ = 0;
  int sampleRate_ = 0;
  SquareWave wave_;
};

}  // namespace qzgfx::sdl
