#pragma once
// The one quad every full-screen draw uses: two counter-clockwise triangles over clip space,
// attribute 0 the position (x, y), attribute 1 the texture coordinate (u, v).

#include "gl/glFunctions.h"

struct FullscreenQuad {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
};

// The process-wide quad; empty until createFullscreenQuad.
const FullscreenQuad& fullscreenQuad();
// Makes the vertex array and buffer once; a second call keeps the existing quad.
void createFullscreenQuad();
// Six vertices as triangles with the caller's program and textures; unbinds the vertex array.
void drawFullscreenQuad();
// Deletes the vertex array and buffer (each when it exists).
void releaseFullscreenQuad();
