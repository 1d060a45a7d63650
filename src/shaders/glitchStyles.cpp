#include "shaders/glitchStyles.h"

void applyGlitchStyle(TimelineEntry&) {}
