#pragma once
// One built effect: its programs, BufferA pair, input pictures, clock and the settings of its
// kind. Copies share GL objects; exactly one copy is released with releaseEffect.

#include "config/jsonReader.h"
#include "gl/glFunctions.h"
#include "gl/textureCache.h"
#include "shapes/shapeTextSettings.h"
#include "text/bitmapFont.h"
#include "text/captionLayout.h"
#include "text/kineticText.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct CompositeState;

struct EffectInstance {
    // Main program; 0 means creation failed. Chain and picture-in-picture kinds have no program
    // of their own and store 1 as a created-marker.
    GLuint program = 0;
    // BufferA feedback program.
    GLuint bufferProgram = 0;
    // BufferA ping-pong framebuffers A and B and their colour textures.
    std::array<GLuint, 2> bufferFbo = {0, 0};
    std::array<GLuint, 2> bufferTexture = {0, 0};
    // iChannel0 to iChannel3; the textures belong to the texture cache.
    std::array<TextureRef, 4> channels;
    // Lower-cased.
    std::string type;
    std::string id;
    // True: the next BufferA pass draws into A and reads B.
    bool bufferFlip = true;
    // The pair came from a previous build and still holds its history; the first pass clears
    // what it reads (it clears what it draws into anyway), so history starts from black as in
    // a new pair.
    bool bufferStale = false;
    // Size the BufferA pair was last made for.
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    // Unit on which the BufferA pass reads its own previous output (params
    // "bufferSelfChannel", 0 to 3).
    int32_t bufferSelfChannel = 1;
    // Internal format of the BufferA pair (params "bufferFormat"): GL_RGBA8, GL_RGBA16F or
    // GL_RGBA32F; set back to GL_RGBA8 when this GL cannot render to the float one.
    GLenum bufferFormat = GL_RGBA8;
    // The params asked for a float format this GL cannot draw into (said when found).
    bool bufferFormatFellBack = false;
    // Local clock in seconds; advanced by the frame composition by the time step times timeScale.
    // Double precision: a 32-bit clock adding a frame step at a time drifts by seconds over a
    // long show. Narrowed only where it reaches a shader.
    double time = 0.0;
    // Frames drawn.
    int32_t frame = 0;
    // Seconds the local clock moved in the last frame (iTimeDelta).
    float timeStep = 0.0f;
    // Seconds.
    float duration = 5.0f;
    // Given to the shader as "uAlpha".
    float alpha = 1.0f;
    float timeScale = 1.0f;
    // "additive" selects additive blending for overlays.
    std::string blendMode;
    // A BufferA program was linked.
    bool hasBuffer = false;
    // Deep copy of the EffectSpec's params.
    JsonValue params;

    // Bitmap text ("bitmaptext"): a shader-drawn text over the bitmap font.
    bool isBitmapText = false;
    BitmapTextSettings bitmapText;
    // Kinetic text ("kinetictext"): animated glyphs of a colour font.
    bool isKineticText = false;
    KineticTextSettings kineticText;
    // "dreamentity": drawn with its own blending, otherwise a plain shader effect.
    bool isDreamEntity = false;
    // Lower third and credit roll ("lowerthird", "creditroll"): captions of a colour font.
    bool isLowerThird = false;
    LowerThirdSettings lowerThird;
    // Shape text ("shapetext"): an SVG logo as an animated mask; its settings hold the mask
    // texture and the quad.
    bool isShapeText = false;
    ShapeTextSettings shapeText;
    // "image": one picture placed by a fit mode.
    bool isImage = false;
    // "stretch", "contain"/"fit" or "cover"/"fill", lower-cased.
    std::string fit = "stretch";
    // Blend of two children ("blend"); children, targets and mix settings come with the
    // composites.
    bool isBlend = false;
    // Stepped blend over a list of children ("timeline_blend").
    bool isTimelineBlend = false;
    // A source child run through a post-process child ("chain").
    bool isChain = false;
    // Picture-in-picture of an effect ("pip") or of a texture ("piptexture").
    bool isPip = false;
    bool isPipTexture = false;
    // Two children split by a moving edge ("dynamicsplit").
    bool isDynamicSplit = false;
    // Children, render targets and settings of the composite kinds above (composites/
    // compositeKinds.h); shared by copies, emptied for all of them by releaseEffect.
    std::shared_ptr<CompositeState> composite;
};
