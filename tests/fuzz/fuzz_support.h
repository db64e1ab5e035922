// What the fuzz targets share: a scratch folder of their own that serves as the base directory
// (files the engine loads by name, and the cfg.cfg it writes, land there), the software device
// for the loaders that make textures, and the engine as the game sets it up for the targets that
// run scripts, controls and game states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Made on first use, removed when the process ends; ends with a slash.
const std::string& ScratchFolder();
// BaseDirectory becomes the scratch folder.
void UseScratchAsBaseDirectory();
// The bytes as a file of that name in the scratch folder; its full path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// From LLVMFuzzerInitialize, once. The game's 640x480 windowed device without a window,
// destroyed at exit.
void StartDevice();
// The device, the scratch folder as the base directory, the string-pool key, the render queue,
// the game variables, cfg.cfg and both game states, the memory slots; what the targets leave
// behind (tasks, tokens, the system store) and the device are released at exit.
void StartEngine();
// One frame of the game's loop: render modules, the task walk, the frame drawn.
void RunFrame();
// The tasks of an input gone, with what they held on to.
void EndTasks();

}  // namespace fuzz
