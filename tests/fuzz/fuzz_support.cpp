#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "archive/data_keys.h"
#include "archive/paths.h"
#include "graphics/graphics.h"
#include "graphics/index_buffer_table.h"
#include "graphics/texture_table.h"
#include "graphics/vertex_buffer_table.h"
#include "graphics/vertex_shader_table.h"
#include "render2d/render_modules.h"
#include "render2d/render_queue.h"
#include "render2d/screen_layer_token.h"
#include "save/memory_save_slots.h"
#include "save/system_data.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "task/task_list.h"

namespace fuzz {

namespace {

void RemoveScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

void StartSoftwareDevice() {
    if (Graphics::Create(nullptr, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16) != 0) abort();
}

// At exit the device goes before the resource tables it empties and the release callbacks it
// runs, so those are made first: a handler runs before the statics made before it die.
void DestroyDeviceAtExit() {
    TextureTable::Delete(TextureTable::Create(2, 1, 1, 0, D3DPOOL_MANAGED));
    VertexShaderTable::Get(-1);
    VertexBufferTable::Get(-1);
    IndexBufferTable::Get(-1);
    std::atexit(Graphics::Destroy);
}

void EndEngine() {
    EndTasks();
    ReleaseSystemData();
}

}  // namespace

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        // tmpfs when there is one: the targets write a file for every input.
        const char* root = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(root) + "/velmora-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) abort();
        return pattern + "/";
    }();
    // Registered once the name exists, so that it runs before the name is destroyed.
    static const bool removed_at_exit = std::atexit(RemoveScratchFolder) == 0;
    (void)removed_at_exit;
    return folder;
}

void UseScratchAsBaseDirectory() {
    BaseDirectory = ScratchFolder();
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
    std::fclose(file);
    return path;
}

void StartDevice() {
    StartSoftwareDevice();
    DestroyDeviceAtExit();
}

void StartEngine() {
    StartSoftwareDevice();
    UseScratchAsBaseDirectory();
    SetVCPStringKey(data_keys::kScriptStringKey);
    GetRenderQueue()->Init(0x8000);
    SetGameVariableCount(512);
    LoadSystemData();
    SetMemorySlotCount(10);
    DestroyDeviceAtExit();
    std::atexit(EndEngine);
}

void RunFrame() {
    RenderModules::UpdateAll();
    RunAllTasks();
    if (Graphics::BeginFrame(0, 0, 0) < 0) return;
    RenderModules::DrawAll();
    Graphics::EndFrame();
}

void EndTasks() {
    KillAllTasks();
    ResetScreenLayerTokens();
}

}  // namespace fuzz
