// The process's DirectSound device: set up after the Direct3D device with a 22050 Hz 16-bit
// stereo primary format and a silent looping keep-alive buffer, shut down before Direct3D.
// While SoundReady is 0 every sound object refuses to work.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dsound8.h"

extern IDirectSound8* SoundDevice;
extern IDirectSoundBuffer* PrimaryBuffer;
extern IDirectSoundBuffer* KeepAliveBuffer;
extern int SoundReady;

// 1 when the device is ready; 0 with GetSoundError telling which step failed.
int InitDirectSound(HWND hwnd);
// Empty when nothing failed.
const std::string& GetSoundError();
HRESULT CreateDeviceBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer);
// Deletes every sound (streams join their refill threads), lets the keep-alive buffer play one
// more second, then releases the device.
void ShutdownDirectSound();

// Hundredths of a decibel for setting v of full scale max: -10000 (silence) at or below 0, 0 at
// or above max, else 2000 * log10(v / max) truncated. 64-bit, for a fade's products.
int VolumeToDsVolume(std::int64_t v, std::int64_t max);
