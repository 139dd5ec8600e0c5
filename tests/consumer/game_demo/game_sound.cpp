/*
 * Loops a quiet tone through DirectSound and finds out whether the device really consumes it.
 * Start fills a buffer, notes the play cursor and begins looping; CheckPlaying later compares the
 * cursor with that note, and WaitUntilPlaying repeats the check up to a time limit. Once movement
 * has been seen, moved_ stays true.
 */
#include "game_sound.h"

#include <cmath>
#include <cstdint>

#include "hresult_text.h"

namespace {

constexpr DWORD kSampleRate = 22050;
constexpr double kToneHertz = 440.0;
// Half a second of tone, looped: a whole number of periods would be nicer to
// the ear, but the loop is short and quiet.
constexpr DWORD kSamples = kSampleRate / 2;
constexpr double kAmplitude = 0.2 * 32767;

// firstSample is the position of this part within the whole tone, so the sine goes on without a
// jump when the buffer comes in two parts.
void FillTone(void* part, DWORD bytes, DWORD firstSample) {
  auto* samples = static_cast<int16_t*>(part);
  const double step = 2.0 * 3.14159265358979323846 * kToneHertz / kSampleRate;
  for (DWORD i = 0; i < bytes / sizeof(int16_t); ++i) {
    samples[i] = static_cast<int16_t>(kAmplitude * std::sin(step * (firstSample + i)));
  }
}

}  // namespace

// The buffer is stopped and released before the DirectSound object that made it. Either may be
// null after a Start that failed early.
GameSound::~GameSound() {
  if (buffer_ != nullptr) {
    buffer_->Stop();
    buffer_->Release();
  }
  if (directSound_ != nullptr) directSound_->Release();
}

bool GameSound::Start(HWND window, const GUID* guid, std::string* failure) {
  HRESULT result = DirectSoundCreate(guid, &directSound_, nullptr);
  if (FAILED(result)) {
    directSound_ = nullptr;
    *failure = StepFailure("DirectSoundCreate", result);
    return false;
  }
  result = directSound_->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(result)) {
    *failure = StepFailure("SetCooperativeLevel (sound)", result);
    return false;
  }
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kSampleRate;
  format.wBitsPerSample = 16;
  // 1 channel * 16 bits / 8 = 2 bytes per sample, so 44100 bytes a second and a buffer of 11025 *
  // 2 = 22050 bytes.
  format.nBlockAlign = format.nChannels * format.wBitsPerSample / 8;
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof(desc);
  // The cursor as the device plays it, not as far as the mixer has read.
  desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = kSamples * format.nBlockAlign;
  desc.lpwfxFormat = &format;
  result = directSound_->CreateSoundBuffer(&desc, &buffer_, nullptr);
  if (FAILED(result)) {
    buffer_ = nullptr;
    *failure = StepFailure("CreateSoundBuffer", result);
    return false;
  }
  void* parts[2] = {};
  DWORD sizes[2] = {};
  // Lock may hand back a region in two parts when it wraps past the buffer's end; the second
  // pointer is null when it does not.
  result = buffer_->Lock(0, desc.dwBufferBytes, &parts[0], &sizes[0], &parts[1], &sizes[1], 0);
  if (FAILED(result)) {
    *failure = StepFailure("Lock (sound buffer)", result);
    return false;
  }
  FillTone(parts[0], sizes[0], 0);
  if (parts[1] != nullptr) FillTone(parts[1], sizes[1], sizes[0] / sizeof(int16_t));
  buffer_->Unlock(parts[0], sizes[0], parts[1], sizes[1]);
  DWORD writeCursor = 0;
  // Read before Play, so that a different position later means the device has moved.
  result = buffer_->GetCurrentPosition(&startCursor_, &writeCursor);
  if (FAILED(result)) {
    *failure = StepFailure("GetCurrentPosition", result);
    return false;
  }
  result = buffer_->Play(0, 0, DSBPLAY_LOOPING);
  if (FAILED(result)) {
    *failure = StepFailure("Play", result);
    return false;
  }
  playing_ = true;
  return true;
}

bool GameSound::CheckPlaying() {
  // The answer is kept because the buffer loops: the cursor can come back to its starting point,
  // and a fresh comparison would then say it had not moved.
  if (!playing_ || moved_) return moved_;
  DWORD playCursor = 0;
  DWORD writeCursor = 0;
  if (SUCCEEDED(buffer_->GetCurrentPosition(&playCursor, &writeCursor))) {
    moved_ = playCursor != startCursor_;
  }
  return moved_;
}

bool GameSound::WaitUntilPlaying(DWORD milliseconds) {
  // The unsigned subtraction below survives the tick count wrapping: from 0xFFFFFFF0 to 0x10 is 32
  // ms. The cursor is checked at least once even for a limit of 0, and without a successful Start
  // the loop ends at once.
  const DWORD start = GetTickCount();
  while (!CheckPlaying() && playing_ && GetTickCount() - start < milliseconds) Sleep(10);
  return moved_;
}
