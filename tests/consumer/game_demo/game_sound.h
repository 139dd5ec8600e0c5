// The chosen sound device playing a short tone the game makes itself.
#ifndef GAME_DEMO_GAME_SOUND_H_
#define GAME_DEMO_GAME_SOUND_H_

#include <string>

#include "platform/platform.h"

class GameSound {
 public:
  GameSound() = default;
  GameSound(const GameSound&) = delete;
  GameSound& operator=(const GameSound&) = delete;
  ~GameSound();

  // Opens the device (`guid` null: DirectSound's default device) for
  // `window` and starts a looping sine tone. opened() tells whether the
  // device opened; on any failure *failure says which step and why.
  bool Start(HWND window, const GUID* guid, std::string* failure);

  // True once the play cursor has moved since the tone started: the device
  // really consumes it. Asks DirectSound each time until it has moved.
  bool CheckPlaying();

  // Waits up to `milliseconds` for the play cursor to move.
  bool WaitUntilPlaying(DWORD milliseconds);

  bool opened() const { return directSound_ != nullptr; }

 private:
  IDirectSound* directSound_ = nullptr;
  IDirectSoundBuffer* buffer_ = nullptr;
  bool playing_ = false;  // Play succeeded
  DWORD startCursor_ = 0;
  bool moved_ = false;
};

#endif  // GAME_DEMO_GAME_SOUND_H_
