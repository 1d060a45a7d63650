#include "effects/effectFactory.h"

#include "composites/compositeKinds.h"
#include "config/logOutput.h"
#include "effects/instanceRender.h"
#include "gl/musicTexture.h"
#include "gl/renderTarget.h"
#include "gl/shaderProgram.h"
#include "gl/textureCache.h"
#include "shaders/fileAccess.h"
#include "shaders/shaderToyWrap.h"
#include "shapes/shapeTextDraw.h"
#include "text/textEffects.h"

#include <cstdio>
#include <cstring>

namespace {

// Without its mask a shape effect has nothing to draw, so it fails like a broken shader.
void createShapeText(EffectInstance& instance, const EffectSpec& spec)
{
    instance.isShapeText = true;
    instance.shapeText = parseShapeTextSettings(instance.params);
    if (!createShapeMask(instance.shapeText, spec.baseDir, spec.assets)) {
        releaseProgram(instance.program);
        instance.isShapeText = false;
    }
}

// Numbers by their exact bits, texts and keys by length, so different params never meet.
void appendCanonical(std::string& out, const JsonValue& value)
{
    const auto appendText = [&out](const std::string& text) {
        out += std::to_string(text.size());
        out += ':';
        out += text;
    };
    switch (value.kind) {
    case JsonKind::Null:
        out += 'n';
        break;
    case JsonKind::Bool:
        out += value.boolean ? 't' : 'f';
        break;
    case JsonKind::Number: {
        char bits[sizeof value.number];
        std::memcpy(bits, &value.number, sizeof bits);
        out += '#';
        out.append(bits, sizeof bits);
        break;
    }
    case JsonKind::String:
        out += 's';
        appendText(value.text);
        break;
    case JsonKind::Array:
        out += '[';
        for (const JsonValue& item : value.items) appendCanonical(out, item);
        out += ']';
        break;
    case JsonKind::Object:
        out += '{';
        // Document order: with duplicate keys the later one is written last and wins.
        for (const JsonMember& member : value.members) {
            appendText(member.key);
            appendCanonical(out, member.value);
        }
        out += '}';
        break;
    }
}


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
        if (channelNamesMusic(spec, static_cast<int>(channel))) {
            instance.channels[channel] = musicChannelTexture(spec.id.empty() ? spec.type : spec.id);
            continue;
        }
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
        logPrintf("  [TEX] using fallback for %s channel0\n", spec.type.c_str());
}

// params "bufferFormat": the BufferA pair's internal format. Unknown values keep RGBA8 after
// one line; whether GL can draw into a float format is found when the pair is made.
GLenum readBufferFormat(const EffectSpec& spec)
{
    const JsonValue& value = jsonGet(spec.params, "bufferFormat");
    if (value.kind == JsonKind::Null) return GL_RGBA8;
    const std::string name = jsonIsString(value) ? toLowerCopy(value.text) : "";
    if (name == "rgba8") return GL_RGBA8;
    if (name == "rgba16f") return GL_RGBA16F;
    if (name == "rgba32f") return GL_RGBA32F;
    logPrintf("    [WARN] %s: unknown bufferFormat %s; using rgba8 (rgba16f and rgba32f are "
              "known)\n",
              spec.type.c_str(), jsonIsString(value) ? value.text.c_str() : "(not a string)");
    return GL_RGBA8;
}

// params "bufferSelfChannel": the unit on which BufferA reads its own last frame.
int32_t readBufferSelfChannel(const EffectSpec& spec)
{
    const JsonValue& value = jsonGet(spec.params, "bufferSelfChannel");
    if (value.kind == JsonKind::Null) return 1;
    const int32_t unit = jsonIntOr(value, -1);
    if (value.kind == JsonKind::Number && unit >= 0 && unit <= 3) return unit;
    logPrintf("    [WARN] %s: bufferSelfChannel must be 0 to 3; using 1\n", spec.type.c_str());
    return 1;
}

}  // namespace

// Besides the sources, what decides the uniforms a draw writes: the kind's presets, the
// params and the pictures on the channels. Instances alike in all of it share programs.
std::string effectShareKey(const EffectSpec& spec)
{
    std::string key = toLowerCopy(spec.type);
    key += '\0';
    appendCanonical(key, spec.params);
    for (const std::string* path :
         {&spec.imagePath, &spec.channelPaths[0], &spec.channelPaths[1], &spec.channelPaths[2],
          &spec.channelPaths[3], &spec.fallbackImage}) {
        key += '\0';
        key += *path;
    }
    return key;
}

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

    // Composite kinds build themselves and their children from params; they have no
    // channels or BufferA of their own.
    if (isCompositeType(type)) {
        createComposite(instance, spec);
        return instance;
    }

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
        logPrintf("    [WARN] Vert not found: %s (using default)\n", spec.vertexPath.c_str());
        vertexSource = defaultVertexSource;
    }
    if (fragmentSource.empty()) {
        logPrintf("    [ERROR] Frag not found: %s\n", spec.fragmentPath.c_str());
        return instance;
    }
    // ShaderToy files are wrapped here, before the link, so the text that is linked (and any
    // cache keyed on it) is the complete program.
    const PreparedShader fragment = instance.isImage
                                        ? PreparedShader{fragmentSource, {}, false}
                                        : prepareEffectShader(fragmentSource, spec.fragmentPath);
    const std::string shareKey = effectShareKey(spec);
    instance.program = acquireProgram(vertexSource, fragment.text, shareKey,
                                      labelWithSources(spec.type, fragment));

    if (instance.program != 0) {
        // Text and shape kinds prepare their settings, fonts, masks and geometry here; a kind
        // whose resources fail loses its program, so the entry is left out.
        if (type == "bitmaptext") {
            instance.isBitmapText = true;
            instance.bitmapText = parseBitmapTextSettings(spec.params);
            createBitmapTextTexture(instance.bitmapText);
        } else if (type == "kinetictext") {
            instance.isKineticText = true;
            instance.kineticText = parseKineticTextSettings(spec.params);
            if (!prepareKineticText(instance.kineticText, spec.baseDir)) {
                releaseProgram(instance.program);
                instance.isKineticText = false;
            }
        } else if (type == "lowerthird" || type == "creditroll") {
            instance.isLowerThird = true;
            instance.lowerThird = parseLowerThirdSettings(spec.params, type == "creditroll", spec.duration);
            if (!prepareCaption(instance.lowerThird, spec.baseDir)) {
                releaseProgram(instance.program);
                instance.isLowerThird = false;
            }
        } else if (type == "dreamentity") {
            instance.isDreamEntity = true;
        } else if (type == "shapetext") {
            createShapeText(instance, spec);
        }
    }

    if (!spec.bufferAPath.empty()) {
        const std::string bufferSource = readShaderText(spec.bufferAPath);
        if (bufferSource.empty()) {
            logPrintf("    [WARN] BufferA not found: %s\n", spec.bufferAPath.c_str());
        } else {
            const PreparedShader buffer = prepareEffectShader(bufferSource, spec.bufferAPath);
            instance.bufferProgram = acquireProgram(vertexSource, buffer.text, shareKey,
                                                    labelWithSources(spec.type + "_Buf", buffer));
            instance.hasBuffer = instance.bufferProgram != 0;
            if (instance.hasBuffer) {
                instance.bufferFormat = readBufferFormat(spec);
                instance.bufferSelfChannel = readBufferSelfChannel(spec);
            }
        }
    }

    loadChannels(instance, spec);
    return instance;
}

void releaseEffect(EffectInstance& instance)
{
    // Chains and pictures-in-picture hold 1 as a created-marker, not a program.
    if (!holdsMarkerProgram(instance))
        releaseProgram(instance.program);
    releaseProgram(instance.bufferProgram);
    if (instance.isShapeText)
        releaseShapeMask(instance.shapeText);

    releaseBitmapText(instance.bitmapText);
    if (instance.isKineticText) releaseKineticText(instance.kineticText);
    if (instance.isLowerThird) releaseCaption(instance.lowerThird);
    releaseComposite(instance);

    releaseBufferPair(instance);
    instance = EffectInstance{};
}

bool restartEffect(EffectInstance& instance)
{
    instance.time = 0.0;
    instance.frame = 0;
    instance.timeStep = 0.0f;
    instance.bufferFlip = true;
    instance.bufferStale = instance.bufferFbo[0] != 0;
    bool restarted = !instance.bufferFormatFellBack;
    forEachChild(instance, [&restarted](EffectInstance& child) {
        restarted = restartEffect(child) && restarted;
    });
    return restarted;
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
