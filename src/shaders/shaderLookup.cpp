#include "shaders/shaderLookup.h"

void resolveShaderSources(TimelineEntry&) {}
