#include "gl/musicTexture.h"

#include "audio/musicAnalysis.h"
#include "config/logOutput.h"
#include "gl/glFunctions.h"
#include "gl/shaderToyUniforms.h"

#include <cstdio>

namespace {

struct MusicChannel {
    std::string path;
    float volume = 1.0f;
    float startOffset = 0.0f;
    // The music was opened (or found missing) for the first request.
    bool opened = false;
    MusicAnalysis* analysis = nullptr;
    GLuint texture = 0;
    MusicTextureBytes bytes{};
};

MusicChannel& musicChannel()
{
    static MusicChannel channel;
    return channel;
}

void openChannelMusic(MusicChannel& channel, const std::string& who)
{
    // Said once, by the first build that asks; later builds do not open the music again.
    const LogRecordingPause once;
    channel.opened = true;
    if (channel.path.empty()) {
        logPrintf("  [TEX] %s asks for music but the show has none (audio.path); the channel "
                  "is silent\n",
                  who.c_str());
        return;
    }
    std::string problem;
    channel.analysis =
        openMusicAnalysis(channel.path, channel.volume, channel.startOffset, problem);
    if (channel.analysis == nullptr)
        logPrintf("  [TEX] %s asks for music but %s cannot be read (%s); the channel is "
                  "silent\n",
                  who.c_str(), channel.path.c_str(), problem.c_str());
}

} // namespace

void setMusicChannelSource(const std::string& path, float volume, float startOffset)
{
    MusicChannel& channel = musicChannel();
    closeMusicAnalysis(channel.analysis);
    channel.analysis = nullptr;
    channel.opened = false;
    channel.path = path;
    channel.volume = volume;
    channel.startOffset = startOffset > 0.0f ? startOffset : 0.0f;
}

TextureRef musicChannelTexture(const std::string& who)
{
    MusicChannel& channel = musicChannel();
    if (!channel.opened) openChannelMusic(channel, who);
    if (channel.texture == 0) {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &channel.texture);
        glBindTexture(GL_TEXTURE_2D, channel.texture);
        channel.bytes.fill(0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kMusicTextureWidth, kMusicTextureHeight, 0, GL_RED,
                     GL_UNSIGNED_BYTE, channel.bytes.data());
        // ShaderToy samples its sound input linearly and clamped.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        shaderToyFrameInputs().musicTexture = channel.texture;
    }
    return TextureRef{channel.texture, kMusicTextureWidth, kMusicTextureHeight, "music"};
}

void updateMusicChannel(double showSeconds)
{
    MusicChannel& channel = musicChannel();
    if (channel.texture == 0) return;
    shaderToyFrameInputs().musicTime =
        static_cast<float>(static_cast<double>(channel.startOffset) + showSeconds);
    if (channel.analysis == nullptr) return;
    analyzeMusicAt(*channel.analysis, showSeconds, channel.bytes);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, channel.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kMusicTextureWidth, kMusicTextureHeight, GL_RED,
                    GL_UNSIGNED_BYTE, channel.bytes.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void releaseMusicChannel()
{
    MusicChannel& channel = musicChannel();
    if (channel.texture != 0) glDeleteTextures(1, &channel.texture);
    closeMusicAnalysis(channel.analysis);
    channel = MusicChannel{};
    shaderToyFrameInputs().musicTexture = 0;
    shaderToyFrameInputs().musicTime = 0.0f;
}
