#pragma once
// A contact sheet of a captured run: one frame per scene, laid out in one PNG, so a show
// rendered without a screen can be judged at a glance.

#include "config/runtimeConfig.h"

#include <cstdint>
#include <string>
#include <vector>

struct SceneFrame {
    std::string scene;
    // Seconds on the timeline the frame shows.
    float time = 0.0f;
    // Loop iteration (from 1) whose capture shows it.
    int64_t frame = 0;
};

// For a run with this fixed time step capturing every K-th frame: per scene (native scenes
// in start order, legacy scenes in play order) the captured frame nearest the middle of the
// part of the scene no other scene overlaps.
std::vector<SceneFrame> sceneCaptureFrames(const RuntimeConfig& config, double fixedDtSeconds,
                                           int64_t captureEvery);

// Scales each picture to a thumbnail and writes them in a grid; pictures that cannot be
// read leave a dark cell. False when nothing could be written.
bool writeContactSheet(const std::string& outPath, const std::vector<std::string>& framePaths,
                       int32_t thumbWidth, int32_t columns);
