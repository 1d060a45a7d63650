#pragma once
// shaders.pak: shader sources stored scrambled in one file that overlays assets/shaders.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr char kPackMagic[] = "LVPAK01";
inline constexpr uint32_t kPackStep = 0x9E3779B9u;
// The format's two fixed constants; the player and the pack writer share them.
inline constexpr uint32_t kPackMixK = 0x5EED1A7Bu;
inline constexpr uint32_t kPackNameC = 0x4C564E4Du;

uint32_t fnv1a32(const std::string& bytes);
// Scrambles or unscrambles in place (the operation is its own inverse).
void packKeystream(unsigned char* bytes, size_t length, uint32_t seed);

// Loads the pack once per process from the show's base directory and sets the pack roots.
void loadShaderPack(const std::string& baseDir);

struct PackFile {
    std::string name;
    std::string data;
};
// The bytes of a pack holding these files, names as given (the reader normalises them).
std::vector<unsigned char> writeShaderPack(const std::vector<PackFile>& files);
