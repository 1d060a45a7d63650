#pragma once
// `lumivista --check`: what a show maker wants to know before the show, without a window.

#include "config/runtimeConfig.h"

#include <string>

// Lists every top-level and scene entry with its timing and resolved paths, then prints one
// "[PROBLEM]" line per problem found. Returns the number of problems.
int checkShow(const RuntimeConfig& config, const std::string& configPath);
