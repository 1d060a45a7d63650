#include "shaders/shaderPack.h"

#include "shaders/fileAccess.h"

void loadShaderPack(const std::string&) {}
