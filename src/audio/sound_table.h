// Every sound object, owned by one table and addressed by handle (the position in the table).
// A freed handle is reused, the last one freed first. All on the main thread.
#pragma once

#include <vector>

#include "audio/sound.h"

class SoundTable {
  public:
    SoundTable() = default;
    virtual ~SoundTable();
    SoundTable(const SoundTable&) = delete;
    SoundTable& operator=(const SoundTable&) = delete;

    int Add(Sound* sound);
    Sound* Get(int handle) const;
    void Delete(int handle);
    void DeleteAll();

  private:
    std::vector<Sound*> objects_;
    std::vector<int> free_handles_;
};

// Takes any sound object into the table; the two creators below use it.
int AddSound(Sound* sound);
int CreateStaticSound();
int CreateStreamSound();
// Null for a negative, out-of-range or freed handle.
Sound* GetSound(int handle);
// Negative, out-of-range and free handles are ignored.
void DeleteSound(int handle);
// The next handle handed out is 0.
void DeleteAllSounds();
