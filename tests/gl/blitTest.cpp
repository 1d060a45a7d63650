#include "glTestSupport.h"

#include "gl/blit.h"
#include "gl/textureCache.h"
#include "support/testSupport.h"

namespace {

GLuint solidTexture(TempDir& dir, Rgba color)
{
    return loadTexture(dir.write("solid.png", encodePng(2, 2, solidPixels(2, 2, color)))).texture;
}

}  // namespace

TEST_F(GlTest, BlitReplacesColoursAndScalesAlpha)
{
    TempDir dir;
    const GLuint texture = solidTexture(dir, {200, 100, 50, 255});
    ASSERT_NE(texture, 0u);
    RenderTarget target = bindNewTarget(8, 8, 0.0f, 0.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    blitTexture(texture, 8, 8, 128.0f / 255.0f);
    EXPECT_TRUE(pixelNear(readTargetPixel(target, 4, 4), {200, 100, 50, 128}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    releaseRenderTarget(target);
}

TEST_F(GlTest, BlitProgramIsLinkedOnceAndReleased)
{
    TempDir dir;
    const GLuint texture = solidTexture(dir, {10, 20, 30, 255});
    RenderTarget target = bindNewTarget(4, 4);
    releaseBlitProgram();
    blitTexture(0, 4, 4, 1.0f);
    EXPECT_EQ(blitProgram(), 0u);
    blitTexture(texture, 4, 4, 1.0f);
    const GLuint program = blitProgram();
    ASSERT_NE(program, 0u);
    blitTexture(texture, 4, 4, 1.0f);
    EXPECT_EQ(blitProgram(), program);
    releaseBlitProgram();
    EXPECT_EQ(blitProgram(), 0u);
    EXPECT_FALSE(glt().glIsProgram(program));
    releaseRenderTarget(target);
}

TEST_F(GlTest, BlitRectDrawsInsideAndRestoresTheViewport)
{
    TempDir dir;
    const GLuint texture = solidTexture(dir, {255, 255, 0, 255});
    struct Case {
        int x, y, width, height;
        Rgba inside;
    };
    const Case cases[] = {
        {2, 2, 4, 4, {255, 255, 0, 255}},
        {2, 2, 0, 4, {0, 0, 0, 255}},
        {2, 2, 4, -1, {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 10 + c.height);
        RenderTarget target = bindNewTarget(8, 8, 0.0f, 0.0f, 0.0f, 1.0f);
        glViewport(1, 1, 7, 7);
        blitTextureRect(texture, c.x, c.y, c.width, c.height, 1.0f);
        EXPECT_EQ(currentViewport(), (std::array<GLint, 4>{1, 1, 7, 7}));
        EXPECT_TRUE(pixelNear(readTargetPixel(target, 3, 3), c.inside, 0));
        EXPECT_TRUE(pixelNear(readTargetPixel(target, 1, 1), {0, 0, 0, 255}, 0));
        EXPECT_TRUE(pixelNear(readTargetPixel(target, 6, 6), {0, 0, 0, 255}, 0));
        releaseRenderTarget(target);
    }
}
