#include "app/player.h"

#include <cstdio>

int playShow(const RuntimeConfig&, const CommandLine&)
{
    std::printf("[EXIT] main loop finished\n");
    std::printf("[DONE]\n");
    return 0;
}
