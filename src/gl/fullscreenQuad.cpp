#include "gl/fullscreenQuad.h"

namespace {

FullscreenQuad quad;

// x, y, u, v per vertex.
constexpr float kQuadVertices[24] = {
    -1.0f, -1.0f, 0.0f, 0.0f,
    1.0f, -1.0f, 1.0f, 0.0f,
    1.0f, 1.0f, 1.0f, 1.0f,
    -1.0f, -1.0f, 0.0f, 0.0f,
    1.0f, 1.0f, 1.0f, 1.0f,
    -1.0f, 1.0f, 0.0f, 1.0f,
};
constexpr GLsizei kStrideBytes = 4 * sizeof(float);

}  // namespace

const FullscreenQuad& fullscreenQuad() { return quad; }

void createFullscreenQuad()
{
    if (quad.vertexArray != 0)
        return;
    gl.glGenVertexArrays(1, &quad.vertexArray);
    gl.glGenBuffers(1, &quad.vertexBuffer);
    gl.glBindVertexArray(quad.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, quad.vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof kQuadVertices, kQuadVertices, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStrideBytes, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStrideBytes,
                             reinterpret_cast<const void*>(2 * sizeof(float)));
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void drawFullscreenQuad()
{
    gl.glBindVertexArray(quad.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    gl.glBindVertexArray(0);
}

void releaseFullscreenQuad()
{
    if (quad.vertexArray != 0)
        gl.glDeleteVertexArrays(1, &quad.vertexArray);
    if (quad.vertexBuffer != 0)
        gl.glDeleteBuffers(1, &quad.vertexBuffer);
    quad = FullscreenQuad{};
}
