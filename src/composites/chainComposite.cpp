#include "composites/chainComposite.h"

#include "composites/compositeKinds.h"
#include "config/logOutput.h"
#include "effects/effectDraw.h"
#include "effects/instanceRender.h"
#include "gl/blit.h"
#include "shaders/fileAccess.h"

#include <cstdio>

void createChain(EffectInstance& instance, const EffectSpec& spec)
{
    const JsonValue& params = spec.params;
    const JsonValue& sourceNode = jsonGet(params, "source");
    const JsonValue& postNode = jsonGet(params, "postProcess");
    if (!jsonIsObject(params) || !jsonIsObject(sourceNode) || !jsonIsObject(postNode)) {
        logPrintf("    [ERROR] Chain requires params.source and params.postProcess\n");
        return;
    }
    instance.isChain = true;
    instance.program = 1;
    const EffectSpec sourceSpec = readChildSpec(sourceNode, spec, "source");
    const EffectSpec postSpec = readChildSpec(postNode, spec, "post");
    ChainState& chain = compositeStateOf(instance).chain;
    chain.source = createChild(sourceSpec);
    chain.post = createChild(postSpec);
    if (!chain.source || !chain.post) {
        if (!compositeNestingRefused())
            logPrintf("    [ERROR] Chain child failed: source=%s post=%s\n",
                      sourceSpec.type.c_str(), postSpec.type.c_str());
        releaseComposite(instance);
        instance.program = 0;
        instance.isChain = false;
    }
}

void drawChain(EffectInstance& instance, int width, int height)
{
    if (!instance.isChain || !instance.composite)
        return;
    ChainState& chain = instance.composite->chain;
    if (!chain.source || !chain.post)
        return;
    EffectInstance& source = *chain.source;
    EffectInstance& post = *chain.post;
    setChildClock(source, instance);
    setChildClock(post, instance);
    renderToTarget(source, chain.target, width, height, nullptr);

    const InputTexture input{chain.target.texture, chain.target.width, chain.target.height, 0};
    if (input.texture != 0) {
        blitTexture(input.texture, width, height, 1.0f);
    } else if (source.isImage) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        drawEffect(source, width, height, nullptr);
    }
    if (post.hasBuffer)
        runBufferPass(post, width, height, &input);
    if (toLowerCopy(post.blendMode) == "alpha") {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    drawEffect(post, width, height, &input);
}
