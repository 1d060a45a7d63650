#include "composites/pictureInPicture.h"

#include "composites/compositeKinds.h"
#include "config/logOutput.h"
#include "config/runtimeConfig.h"
#include "effects/instanceRender.h"
#include "gl/blit.h"
#include "gl/textureCache.h"
#include "shaders/fileAccess.h"

#include <cstdio>

namespace {

std::string pipImagePath(const JsonValue& params, const EffectSpec& spec)
{
    for (const char* key : {"image", "iChannel0"}) {
        const JsonValue& value = jsonGet(params, key);
        if (jsonIsString(value) && !value.text.empty())
            return value.text;
    }
    return spec.fallbackImage;
}

void failPip(EffectInstance& instance)
{
    releaseComposite(instance);
    instance.program = 0;
    instance.isPip = false;
    instance.isPipTexture = false;
}

}  // namespace

void createPip(EffectInstance& instance, const EffectSpec& spec)
{
    const JsonValue& params = spec.params;
    if (!jsonIsObject(params)) {
        logPrintf("    [ERROR] PiP requires params object\n");
        return;
    }
    instance.isPipTexture = instance.type == "piptexture";
    instance.isPip = instance.type == "pip";
    instance.program = 1;
    PipState& pip = compositeStateOf(instance).pip;
    pip.settings = readPipSettings(params);

    const EffectSpec mainSpec = childSpecOrImage(params, "main", nullptr, spec, "main");
    pip.main = createChild(mainSpec);
    if (!pip.main) {
        if (!compositeNestingRefused())
            logPrintf("    [ERROR] PiP main child failed: type=%s\n", mainSpec.type.c_str());
        failPip(instance);
        return;
    }

    if (instance.isPipTexture) {
        const std::string path = resolveAssetPath(pipImagePath(params, spec), spec.assets,
                                                  spec.baseDir);
        // A picture that exists but does not decode has the texture cache's own line.
        if (!path.empty() && fileExists(path))
            pip.image = loadTexture(path);
        else
            logPrintf("    [WARN] PiPTexture image not found: %s\n", path.c_str());
        return;
    }
    const EffectSpec insetSpec = childSpecOrImage(params, "pip", nullptr, spec, "pip");
    pip.pip = createChild(insetSpec);
    if (!pip.pip && !compositeNestingRefused())
        logPrintf("    [WARN] PiP child failed: type=%s\n", insetSpec.type.c_str());
}

void drawPip(EffectInstance& instance, int width, int height)
{
    if ((!instance.isPip && !instance.isPipTexture) || !instance.composite)
        return;
    PipState& pip = instance.composite->pip;
    if (!pip.main)
        return;
    setChildClock(*pip.main, instance);
    renderToTarget(*pip.main, pip.mainTarget, width, height, nullptr);
    blitTexture(pip.mainTarget.texture, width, height, 1.0f);

    const float alpha = pipVisibleAlpha(pip.settings, instance.time);
    if (!(alpha > 0.0f))
        return;
    const PixelRect rect = pipRectangle(pip.settings, width, height);
    if (instance.isPip) {
        if (!pip.pip)
            return;
        setChildClock(*pip.pip, instance);
        // The inset renders at its own size, not scaled down from a full-size picture.
        renderToTarget(*pip.pip, pip.pipTarget, rect.width, rect.height, nullptr);
        blitTextureRectOver(pip.pipTarget.texture, rect.x, rect.y, rect.width, rect.height, alpha);
        return;
    }
    blitTextureRectOver(pip.image.texture, rect.x, rect.y, rect.width, rect.height, alpha);
}
