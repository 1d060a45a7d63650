#include "app/shaderCheck.h"

#include "app/showCheck.h"
#include "composites/transitionParams.h"
#include "config/logOutput.h"
#include "gl/builtinShaders.h"
#include "gl/glFunctions.h"
#include "gl/shaderProgram.h"
#include "platform/sdlWindow.h"
#include "shaders/compileLog.h"
#include "shaders/fileAccess.h"
#include "shaders/glTransitionWrap.h"
#include "shaders/shaderToyWrap.h"
#include "timeline/timelineRules.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace {

bool mentionsError(const std::string& line)
{
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("error") != std::string::npos;
}

// One problem per error line of the log; the whole log as one problem when no line says
// "error" (drivers differ in how they word it).
int reportLog(const std::string& who, const std::string& what, const std::string& log,
              const PreparedShader& shader)
{
    int problems = 0;
    const std::vector<CompileMessage> messages = readCompileLog(log);
    for (const CompileMessage& message : messages) {
        if (!mentionsError(message.text)) continue;
        logPrintf("[PROBLEM] %s: %s: %s\n", who.c_str(), messageLocation(message, shader).c_str(),
                  message.text.c_str());
        ++problems;
    }
    if (problems == 0) {
        const std::string file = shader.sourceNames.empty() ? "" : shader.sourceNames[0];
        logPrintf("[PROBLEM] %s: %s: %s failed:\n%s\n", who.c_str(), file.c_str(), what.c_str(),
                  log.c_str());
        ++problems;
    }
    return problems;
}

GLuint compileForCheck(GLenum stage, const PreparedShader& shader, const std::string& who,
                       int& problems)
{
    std::string log;
    const GLuint name = compileStageQuietly(stage, shader.text.c_str(), log);
    if (name == 0) problems += reportLog(who, "compile", log, shader);
    return name;
}

// Compiles and links the pair as playing would; the problems it found.
int checkProgram(const std::string& who, const PreparedShader& vertex,
                 const PreparedShader& fragment)
{
    int problems = 0;
    const GLuint vertexShader = compileForCheck(GL_VERTEX_SHADER, vertex, who, problems);
    const GLuint fragmentShader = compileForCheck(GL_FRAGMENT_SHADER, fragment, who, problems);
    if (vertexShader != 0 && fragmentShader != 0) {
        std::string log;
        const GLuint program = linkStagesQuietly(vertexShader, fragmentShader, log);
        if (program == 0) {
            // Link logs name no lines; the fragment file is the one the show maker knows.
            logPrintf("[PROBLEM] %s: %s: link failed:\n%s\n", who.c_str(),
                      fragment.sourceNames.empty() ? "" : fragment.sourceNames[0].c_str(),
                      log.c_str());
            ++problems;
        }
        gl.glDeleteProgram(program);
    }
    if (vertexShader != 0) gl.glDeleteShader(vertexShader);
    if (fragmentShader != 0) gl.glDeleteShader(fragmentShader);
    return problems;
}

PreparedShader unwrapped(const std::string& text, const std::string& name)
{
    PreparedShader shader;
    shader.text = text;
    shader.sourceNames = {name};
    return shader;
}

struct CheckRun {
    int problems = 0;
    // Program texts already checked: a shader many entries share is reported once.
    std::set<std::pair<std::string, std::string>> checked;
};

void checkPair(CheckRun& run, const std::string& who, const PreparedShader& vertex,
               const PreparedShader& fragment)
{
    if (!run.checked.insert({vertex.text, fragment.text}).second) return;
    run.problems += checkProgram(who, vertex, fragment);
}

void checkEntryShaders(CheckRun& run, const TimelineEntry& entry)
{
    const std::string lower = toLowerCopy(entry.type);
    if (isCpuOnlyType(entry.type) || drawsWithOwnShaders(lower)) return;
    // Missing sources are reported by the listing; what exists is compiled as the factory
    // would build it.
    const std::string fragmentText = readShaderText(entry.fragmentPath);
    if (fragmentText.empty()) return;
    std::string vertexText = readShaderText(entry.vertexPath);
    const PreparedShader vertex = vertexText.empty()
                                      ? unwrapped(defaultVertexSource, "built-in vertex shader")
                                      : unwrapped(vertexText, entry.vertexPath);
    checkPair(run, entry.type, vertex, prepareEffectShader(fragmentText, entry.fragmentPath));
    const std::string bufferText = readShaderText(entry.bufferAPath);
    if (!bufferText.empty())
        checkPair(run, entry.type + " BufferA", vertex,
                  prepareEffectShader(bufferText, entry.bufferAPath));
}

void checkTransitionShaders(CheckRun& run, const RuntimeConfig& config)
{
    for (const std::string& directory : shaderDirectories(config.baseDir, "transition")) {
        const std::string vertexPath = joinPath(directory, "Transition.vert");
        const std::string fragmentPath = joinPath(directory, "Transition.frag");
        if (!fileExists(vertexPath) || !fileExists(fragmentPath)) continue;
        checkPair(run, "transition", unwrapped(readShaderText(vertexPath), vertexPath),
                  unwrapped(readShaderText(fragmentPath), fragmentPath));
        break;
    }
    const PreparedShader vertex = unwrapped(defaultVertexSource, "built-in vertex shader");
    for (const auto& [scene, def] : config.transitions) {
        const std::string path = findTransitionShader(def, config);
        const std::string text = path.empty() ? "" : readShaderText(path);
        if (text.empty()) continue;
        const std::string who = "transition " + scene;
        checkPair(run, who, vertex, wrapGlTransitionSource(text, path));
        for (const GlTransitionParam& param : readGlTransitionParams(text)) {
            if (param.unreadDefault.empty()) continue;
            logPrintf("[PROBLEM] %s: %s: default of %s not understood (%s); it starts at 0\n",
                      who.c_str(), path.c_str(), param.name.c_str(), param.unreadDefault.c_str());
            ++run.problems;
        }
    }
}

}  // namespace

int compileShowShaders(const RuntimeConfig& config)
{
    // The driver that plays the show is the one that must accept its shaders: a hidden window
    // on the display when there is one, off screen otherwise.
    const bool headless = !platformHasDisplay();
    PlayerWindow window = createPlayerWindow(64, 64, false, headless);
    if (window.window == nullptr || !loadGlFunctions()) {
        logPrintf("[PROBLEM] shaders not compiled: no OpenGL 3.3 context (%s)\n",
                  SDL_GetError());
        destroyPlayerWindow(window);
        return 1;
    }
    logPrintf("[CHECK] compiling shaders on %s\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    CheckRun run;
    for (const TimelineEntry& entry : config.entries) checkEntryShaders(run, entry);
    for (const SceneDef& scene : config.scenes)
        for (const TimelineEntry& entry : scene.entries) checkEntryShaders(run, entry);
    checkTransitionShaders(run, config);
    const int compiled = static_cast<int>(run.checked.size());
    logPrintf("[CHECK] %d shader program%s compiled\n", compiled, compiled == 1 ? "" : "s");
    destroyPlayerWindow(window);
    return run.problems;
}
