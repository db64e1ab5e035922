// What the fuzz targets share: a scratch folder of their own that serves as the base directory
// (files the engine loads by name, and the cfg.cfg it writes, land there), and a software
// device for the loaders that make textures.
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
// The game's 640x480 windowed device without a window, made once; false when it cannot be made.
// Called from LLVMFuzzerInitialize.
bool StartSoftwareDevice();
// The device is destroyed at exit, before the resource tables it empties: they are made now.
// Called once everything that registers release callbacks with the device is set up.
void DestroyDeviceAtExit();

}  // namespace fuzz
