/*
 * Hands out integers for heap-allocated sounds and deletes them. The free functions at the end
 * forward to one file-local table, whose destructor deletes whatever is left.
 */
#include "audio/sound_table.h"

#include <new>

#include "audio/static_sound.h"
#include "audio/stream_sound.h"

namespace {

SoundTable sound_table;

}  // namespace

SoundTable::~SoundTable() {
    DeleteAll();
}

int SoundTable::Add(Sound* sound) {
    // With handles 0, 1 and 2 in use, deleting 0 and then 2 makes the next three calls return 2, 0
    // and 3.
    if (!free_handles_.empty()) {
        const int handle = free_handles_.back();
        free_handles_.pop_back();
        objects_[handle] = sound;
        return handle;
    }
    objects_.push_back(sound);
    return static_cast<int>(objects_.size()) - 1;
}

Sound* SoundTable::Get(int handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= objects_.size()) return nullptr;
    return objects_[handle];
}

void SoundTable::Delete(int handle) {
    Sound* sound = Get(handle);
    // A freed slot stops here, so no handle enters the free list twice and ends up shared by two
    // sounds.
    if (!sound) return;
    delete sound;
    objects_[handle] = nullptr;
    free_handles_.push_back(handle);
}

void SoundTable::DeleteAll() {
    for (Sound*& sound : objects_) {
        delete sound;
        sound = nullptr;
    }
    objects_.clear();
    // A freed handle left here would make Add write outside the emptied vector.
    free_handles_.clear();
}

int AddSound(Sound* sound) {
    return sound_table.Add(sound);
}

int CreateStaticSound() {
    return AddSound(new StaticSound());
}

int CreateStreamSound() {
    return AddSound(new StreamSound());
}

Sound* GetSound(int handle) {
    return sound_table.Get(handle);
}

void DeleteSound(int handle) {
    sound_table.Delete(handle);
}

void DeleteAllSounds() {
    sound_table.DeleteAll();
}
