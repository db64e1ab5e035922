/*
 * Brings up DirectSound in a fixed order (device, cooperative level, primary buffer and its
 * format, silent looping buffer) and raises SoundReady as the last step. A failing step goes
 * through Fail, which releases what was made so far and stores the text GetSoundError returns.
 * CreateDeviceBuffer makes the buffers for InitDirectSound and for the sound sources alike.
 * ShutdownDirectSound takes everything down again, sounds first and the device last.
 */
#include "audio/direct_sound.h"

#include <cmath>
#include <cstring>

#include "audio/sound_table.h"
#include "platform/text_encoding.h"
#include "platform/win_time.h"

IDirectSound8* SoundDevice = nullptr;
IDirectSoundBuffer* PrimaryBuffer = nullptr;
IDirectSoundBuffer* KeepAliveBuffer = nullptr;
int SoundReady = 0;

namespace {

std::string SoundErrorText;

// The failure texts, by the step that failed.
const char* const kFailureTexts[] = {
    "DirectSoundオブジェクトの生成に失敗しました",
    "DirectSound強調レベルの設定に失敗しました",
    "DirectSoundPrimaryBufferの生成に失敗しました。",
    "サウンドの出力フォーマットの設定が出来ません。",
    "DirectSoundの初期化に失敗しました。Error01",
    "DirectSoundの初期化に失敗しました。Error02",
    "DirectSoundの初期化に失敗しました。Error03",
    "DirectSoundの初期化に失敗しました。Error04",
};

// Global focus keeps the silence running while another window has the focus.
constexpr DWORD kKeepAliveFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_LOCDEFER;

WAVEFORMATEX PrimaryFormat() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 22050;
    format.nBlockAlign = 4;
    // 22050 frames a second of 4 bytes each (2 channels of 2 bytes): 22050 * 4 = 88200.
    format.nAvgBytesPerSec = 88200;
    format.wBitsPerSample = 16;
    return format;
}

template <typename T>
void ReleaseAndClear(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

void ReleaseAll() {
    ReleaseAndClear(KeepAliveBuffer);
    ReleaseAndClear(PrimaryBuffer);
    ReleaseAndClear(SoundDevice);
}

// step counts from 1.
int Fail(int step) {
    // Whichever step failed, the three globals end up null, and the 0 returned here is
    // InitDirectSound's own result.
    ReleaseAll();
    platform::Utf8ToCp932(kFailureTexts[step - 1], &SoundErrorText);
    return 0;
}

}  // namespace

int InitDirectSound(HWND hwnd) {
    SoundReady = 0;
    if (FAILED(DirectSoundCreate8(nullptr, &SoundDevice, nullptr))) {
        SoundDevice = nullptr;
        return Fail(1);
    }
    if (FAILED(SoundDevice->SetCooperativeLevel(hwnd, DSSCL_PRIORITY)) &&
        FAILED(SoundDevice->SetCooperativeLevel(hwnd, DSSCL_NORMAL))) {
        return Fail(2);
    }
    DSBUFFERDESC primary{};
    primary.dwSize = sizeof(DSBUFFERDESC);
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    if (FAILED(CreateDeviceBuffer(&primary, &PrimaryBuffer))) {
        PrimaryBuffer = nullptr;
        return Fail(3);
    }
    WAVEFORMATEX format = PrimaryFormat();
    if (FAILED(PrimaryBuffer->SetFormat(&format))) return Fail(4);
    DSBUFFERDESC keep_alive{};
    keep_alive.dwSize = sizeof(DSBUFFERDESC);
    keep_alive.dwFlags = kKeepAliveFlags;
    // Half a second: 88200 / 2 = 44100 bytes, which is 11025 whole frames.
    keep_alive.dwBufferBytes = format.nAvgBytesPerSec / 2;
    keep_alive.lpwfxFormat = &format;
    if (FAILED(CreateDeviceBuffer(&keep_alive, &KeepAliveBuffer))) {
        KeepAliveBuffer = nullptr;
        return Fail(5);
    }
    void* region = nullptr;
    DWORD bytes = 0;
    // A lock from 0 over the full size cannot wrap round, so no second region is asked for.
    if (FAILED(KeepAliveBuffer->Lock(0, keep_alive.dwBufferBytes, &region, &bytes, nullptr, nullptr,
                                     0))) {
        return Fail(6);
    }
    std::memset(region, 0, bytes);
    if (KeepAliveBuffer->Unlock(region, bytes, nullptr, 0) != DS_OK) return Fail(7);
    if (FAILED(KeepAliveBuffer->Play(0, 0, DSBPLAY_LOOPING))) return Fail(8);
    SoundReady = 1;
    return 1;
}

const std::string& GetSoundError() {
    return SoundErrorText;
}

HRESULT CreateDeviceBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer) {
    if (!SoundDevice) return DSERR_INVALIDCALL;
    return SoundDevice->CreateSoundBuffer(description, buffer, nullptr);
}

void ShutdownDirectSound() {
    // Sounds deleted below must not be touched again by anything that still runs.
    SoundReady = 0;
    DeleteAllSounds();
    Sleep(1000);
    if (KeepAliveBuffer) KeepAliveBuffer->Stop();
    ReleaseAll();
}

// The two guards keep log10 away from zero and the division away from a max of 0. Half scale, 50
// of 100, gives 2000 * -0.30103, cut to -602; 1 of 1000000 would give -12000 and is held at
// -10000.
int VolumeToDsVolume(std::int64_t v, std::int64_t max) {
    if (v <= 0) return DSBVOLUME_MIN;
    if (v >= max) return DSBVOLUME_MAX;
    const int volume =
        static_cast<int>(2000.0 * std::log10(static_cast<double>(v) / static_cast<double>(max)));
    return volume < DSBVOLUME_MIN ? DSBVOLUME_MIN : volume;
}
