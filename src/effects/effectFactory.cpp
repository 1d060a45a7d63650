#include "effects/effectFactory.h"

#include "effects/instanceRender.h"
#include "gl/renderTarget.h"
#include "gl/shaderProgram.h"
#include "gl/textureCache.h"
#include "shaders/fileAccess.h"

#include <cstdio>

namespace {

bool declaresInputTexture(GLuint program)
{
    for (const char* name : kUnitZeroNames) {
        if (findUniform(program, name) != nullptr)
            return true;
    }
    return false;
}

void loadChannels(EffectInstance& instance, const EffectSpec& spec)
{
    for (size_t channel = 0; channel < 4; ++channel) {
        std::string path = spec.channelPaths[channel];
        if (channel == 0 && path.empty())
            path = spec.imagePath;
        if (!path.empty() && fileExists(path))
            instance.channels[channel] = loadTexture(path);
    }
    if (instance.channels[0].texture != 0 || spec.fallbackImage.empty() ||
        !fileExists(spec.fallbackImage))
        return;
    if (!declaresInputTexture(instance.program) && !declaresInputTexture(instance.bufferProgram))
        return;
    instance.channels[0] = loadTexture(spec.fallbackImage);
    if (instance.channels[0].texture != 0)
        std::printf("  [TEX] using fallback for %s channel0\n", spec.type.c_str());
}

}  // namespace

EffectInstance createEffect(const EffectSpec& spec)
{
    EffectInstance instance;
    instance.id = spec.id;
    instance.duration = spec.duration;
    instance.alpha = spec.alpha;
    instance.timeScale = spec.timeScale;
    instance.blendMode = spec.blendMode;
    instance.params = spec.params;
    instance.type = toLowerCopy(spec.type);
    const std::string& type = instance.type;

    // Composite kinds ("blend", "timeline_blend", "chain", "dynamicsplit", "piptexture", "pip")
    // are built by their own create functions from the children in params and return here;
    // until those exist they are built like any other shader type.

    std::string vertexSource = readShaderText(spec.vertexPath);
    std::string fragmentSource = readShaderText(spec.fragmentPath);
    if (type == "image") {
        vertexSource = defaultVertexSource;
        fragmentSource = imageFragmentSource;
        instance.isImage = true;
        const JsonValue& fit = jsonGet(spec.params, "fit");
        instance.fit = jsonIsString(fit) ? toLowerCopy(fit.text) : "stretch";
    }
    if (vertexSource.empty()) {
        std::printf("    [WARN] Vert not found: %s (using default)\n", spec.vertexPath.c_str());
        vertexSource = defaultVertexSource;
    }
    if (fragmentSource.empty()) {
        std::printf("    [ERROR] Frag not found: %s\n", spec.fragmentPath.c_str());
        return instance;
    }
    instance.program = linkProgram(vertexSource, fragmentSource, spec.type);

    if (instance.program != 0) {
        // The text and shape kinds ("bitmaptext", "kinetictext", "lowerthird", "creditroll",
        // "shapetext") prepare their settings, fonts and geometry here and clear the program
        // when that fails; until those exist they are plain shader effects.
        if (type == "dreamentity")
            instance.isDreamEntity = true;
    }

    if (!spec.bufferAPath.empty()) {
        const std::string bufferSource = readShaderText(spec.bufferAPath);
        if (bufferSource.empty()) {
            std::printf("    [WARN] BufferA not found: %s\n", spec.bufferAPath.c_str());
        } else {
            instance.bufferProgram = linkProgram(vertexSource, bufferSource, spec.type + "_Buf");
            instance.hasBuffer = instance.bufferProgram != 0;
        }
    }

    loadChannels(instance, spec);
    return instance;
}

void releaseEffect(EffectInstance& instance)
{
    // Chains and pictures-in-picture hold 1 as a created-marker, not a program.
    const bool programIsMarker = instance.isChain || instance.isPip || instance.isPipTexture;
    if (!programIsMarker)
        releaseProgram(instance.program);
    releaseProgram(instance.bufferProgram);

    // Text, shape and composite kinds give back their textures, vertex arrays, fonts, targets
    // and children here.

    releaseBufferPair(instance);
    instance = EffectInstance{};
}

JsonValue makeImageChildSpec(const std::string& imagePath)
{
    JsonValue image;
    image.kind = JsonKind::String;
    image.text = imagePath;
    JsonValue params;
    params.kind = JsonKind::Object;
    params.members.push_back(JsonMember{"image", image});
    JsonValue type;
    type.kind = JsonKind::String;
    type.text = "image";
    JsonValue spec;
    spec.kind = JsonKind::Object;
    spec.members.push_back(JsonMember{"type", type});
    spec.members.push_back(JsonMember{"params", params});
    return spec;
}
