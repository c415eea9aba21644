#include "platform/sdl/private/sdl_speaker.h"

#include <cmath>
#include <iostream>
#include <span>
#include <string>

#include "platform/sdl/private/quiet_alsa.h"

namespace qzgfx::sdl {
namespace {

constexpr int kWantedSampleRate = 48000;
// About 10 ms a buffer: short enough that a tone starts when it is asked for.
constexpr Uint16 kBufferSamples = 512;
// A wait for a tone's end looks again this often, should the sound card
// stop calling for samples without a word.
constexpr Uint32 kToneEndGuardMs = 250;

// Locks the callback out of the wave while the wave is read or changed.
class AudioLock {
 public:
  explicit AudioLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
  ~AudioLock() { SDL_UnlockAudioDevice(device_); }

 private:
  SDL_AudioDeviceID device_;
};

// The viewer goes on without sound, and says so once.
void reportSilence() { std::cerr << "qzgfx: no sound (" << SDL_GetError() << "); the viewer goes on without it\n"; }

}  // namespace

SdlSpeaker::SdlSpeaker() {
  if (!toneEnded_ || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reportSilence();
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = &SdlSpeaker::fillBuffer;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  QuietAlsa quiet;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  const std::string alsaSaid = quiet.release();
  if (device_ == 0) {
    reportSilence();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  std::cerr << alsaSaid;
  sampleRate_ = obtained.freq;
  SDL_PauseAudioDevice(device_, 0);
}

SdlSpeaker::~SdlSpeaker() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSpeaker::play(int frequencyHz, double seconds) {
  if (device_ == 0) return;
  for (;;) {
    {
      const AudioLock lock(device_);
      if (!wave_.sounding()) {
        wave_.start(frequencyHz, sampleRate_, std::llround(seconds * sampleRate_));
        return;
      }
    }
    // A post left by an earlier tone that nobody waited for only means one
    // more look.
    SDL_SemWaitTimeout(toneEnded_.get(), kToneEndGuardMs);
  }
}

void SdlSpeaker::fillBuffer(void* speaker, Uint8* stream, int length) {
  const std::span samples(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2);
  SdlSpeaker& self = *static_cast<SdlSpeaker*>(speaker);
  const bool wasSounding = self.wave_.sounding();
  self.wave_.fill(samples);
  if (wasSounding && !self.wave_.sounding()) SDL_SemPost(self.toneEnded_.get());
}

}  // namespace qzgfx::sdl
