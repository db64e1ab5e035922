// The one DirectSound device: it hands out the primary buffer and secondary buffers, and owns
// the output drive from its creation to its last release.
#include <atomic>
#include <mutex>
#include <new>

#include "platform/dsound/sound_buffer.h"
#include "platform/dsound/sound_failures.h"
#include "platform/dsound/sound_output.h"
#include "platform/dsound8.h"

namespace platform::dsound {

namespace {

class SoundDevice final : public IDirectSound8 {
  public:
    ULONG AddRef() override { return ++references_; }

    ULONG Release() override;

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                              void* outer) override;

    // The level is only checked and not stored. Priority and normal are accepted, each with its
    // own failure switch, and other levels are refused.
    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        if (level == DSSCL_PRIORITY) {
            return ShouldFail(SoundCall::kPriorityLevel) ? DSERR_PRIOLEVELNEEDED : DS_OK;
        }
        if (level == DSSCL_NORMAL) {
            return ShouldFail(SoundCall::kNormalLevel) ? DSERR_INVALIDCALL : DS_OK;
        }
        return DSERR_INVALIDPARAM;
    }

  private:
    std::atomic<ULONG> references_{1};
};

std::mutex device_lock;
// The device now alive, or null. device_lock guards it, and DirectSoundCreate8 uses it to keep to
// one device at a time.
SoundDevice* device = nullptr;

ULONG SoundDevice::Release() {
    const ULONG left = --references_;
    if (left == 0) {
        // Output stops while the pointer is still set, so DirectSoundCreate8 refuses a new device
        // until the old one's output has been stopped.
        StopOutput();
        std::lock_guard<std::mutex> guard(device_lock);
        device = nullptr;
        delete this;
    }
    return left;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                       void* outer) {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (!description || outer || description->dwSize != sizeof(DSBUFFERDESC)) {
        return DSERR_INVALIDPARAM;
    }
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // A primary buffer is asked for without size or format; its rate can be set later through
        // SetFormat.
        if (description->dwBufferBytes != 0 || description->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (ShouldFail(SoundCall::kCreatePrimary)) return DSERR_INVALIDCALL;
        SoundBuffer* primary = SoundBuffer::CreatePrimary();
        if (!primary) return DSERR_OUTOFMEMORY;
        *buffer = primary;
        return DS_OK;
    }
    const WAVEFORMATEX* format = description->lpwfxFormat;
    if (!format) return DSERR_INVALIDPARAM;
    // The format comes before the size because the size check divides by the block alignment,
    // which is known to be nonzero only after this.
    if (!IsMixablePcm(*format)) return DSERR_BADFORMAT;
    if (!IsBufferSizeAccepted(description->dwBufferBytes, *format)) return DSERR_INVALIDPARAM;
    // ShouldFail also counts, so asking it after the checks leaves badly formed requests out of
    // the count.
    if (ShouldFail(SoundCall::kCreateSecondary)) return DSERR_INVALIDCALL;
    SoundBuffer* secondary =
        SoundBuffer::CreateSecondary(*format, description->dwBufferBytes, description->dwFlags);
    if (!secondary) return DSERR_OUTOFMEMORY;
    *buffer = secondary;
    return DS_OK;
}

}  // namespace

}  // namespace platform::dsound

// Only the default device can be had, so a device GUID is refused. The caller gets the first
// reference, and the result pointer stays null on failure.
HRESULT DirectSoundCreate8(const GUID* device_guid, IDirectSound8** sound, void* outer) {
    using platform::dsound::device;
    if (!sound) return DSERR_INVALIDPARAM;
    *sound = nullptr;
    if (device_guid || outer) return DSERR_INVALIDPARAM;
    if (platform::dsound::ShouldFail(platform::SoundCall::kCreateDevice)) return DSERR_NODRIVER;
    {
        std::lock_guard<std::mutex> guard(platform::dsound::device_lock);
        // A second device is refused until the first has had its last release.
        if (device) return DSERR_INVALIDCALL;
        device = new (std::nothrow) platform::dsound::SoundDevice();
        if (!device) return DSERR_OUTOFMEMORY;
        *sound = device;
    }
    // Reached only by the call that made the device, so output starts once for each device.
    platform::dsound::StartOutput();
    return DS_OK;
}
