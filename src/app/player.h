#pragma once
// Everything after the configuration is read: window, GL, music, the playback loop and the
// shutdown. Returns the process exit code.

#include "app/commandLine.h"
#include "config/runtimeConfig.h"

int playShow(const RuntimeConfig& config, const CommandLine& options);
