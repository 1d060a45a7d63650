#include "gl/shaderProgram.h"

#include "config/logOutput.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::unordered_map<GLuint, UniformTable>& programTables()
{
    static std::unordered_map<GLuint, UniformTable> tables;
    return tables;
}

const UniformTable& emptyTable()
{
    static const UniformTable empty;
    return empty;
}

void fillUniformTable(GLuint program, UniformTable& table)
{
    GLint count = 0;
    GLint maxLength = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (count < 1 || maxLength < 1)
        return;
    std::vector<char> nameBuffer(static_cast<size_t>(maxLength) + 1);
    for (GLint index = 0; index < count; ++index) {
        std::fill(nameBuffer.begin(), nameBuffer.end(), '\0');
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, static_cast<GLuint>(index), maxLength, &length, &size,
                              &type, nameBuffer.data());
        length = std::clamp<GLsizei>(length, 0, maxLength);
        std::string name(nameBuffer.data(), static_cast<size_t>(length));
        // Arrays are reported as their first element; the cache keys them by the bare name.
        const size_t bracket = name.find("[0]");
        if (bracket != std::string::npos)
            name.resize(bracket);
        const GLint location = gl.glGetUniformLocation(program, name.c_str());
        if (location >= 0)
            table[name] = UniformInfo{location, type, size};
    }
}

}  // namespace

// Sized from GL_INFO_LOG_LENGTH: a shader with many errors writes far more than any fixed
// buffer, and a log cut mid-line hides the errors that matter.
std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return "";
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    gl.glGetShaderInfoLog(shader, length, &written, log.data());
    log.resize(static_cast<size_t>(std::clamp<GLsizei>(written, 0, length)));
    return log;
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return "";
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    gl.glGetProgramInfoLog(program, length, &written, log.data());
    log.resize(static_cast<size_t>(std::clamp<GLsizei>(written, 0, length)));
    return log;
}

GLuint compileStageQuietly(GLenum stage, const char* source, std::string& log)
{
    const GLuint shader = gl.glCreateShader(stage);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) return shader;
    log = shaderInfoLog(shader);
    gl.glDeleteShader(shader);
    return 0;
}

GLuint linkStagesQuietly(GLuint vertexShader, GLuint fragmentShader, std::string& log)
{
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, fragmentShader);
    gl.glLinkProgram(program);
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 0) return program;
    log = programInfoLog(program);
    gl.glDeleteProgram(program);
    return 0;
}

namespace {

// What a failed compile or link printed, so a request for the same sources can say it again.
struct LinkFailure {
    // "[SHADER ERROR]" or "[LINK ERROR]"; empty when nothing failed.
    const char* tag = nullptr;
    std::string log;
};

void printFailure(const LinkFailure& failure, const std::string& label)
{
    logPrintf("%s %s:\n%s\n", failure.tag, label.c_str(), failure.log.c_str());
}

GLuint compileStage(GLenum stage, const char* source, LinkFailure& failure)
{
    const GLuint shader = compileStageQuietly(stage, source, failure.log);
    if (shader == 0) failure.tag = "[SHADER ERROR]";
    return shader;
}

// Both sources are non-empty.
GLuint linkStages(const std::string& vertexSource, const std::string& fragmentSource,
                  LinkFailure& failure)
{
    const GLuint vertexShader = compileStage(GL_VERTEX_SHADER, vertexSource.c_str(), failure);
    if (vertexShader == 0)
        return 0;
    const GLuint fragmentShader =
        compileStage(GL_FRAGMENT_SHADER, fragmentSource.c_str(), failure);
    if (fragmentShader == 0) {
        gl.glDeleteShader(vertexShader);
        return 0;
    }
    const GLuint program = linkStagesQuietly(vertexShader, fragmentShader, failure.log);
    if (program == 0) failure.tag = "[LINK ERROR]";
    // A linked program keeps its attached shaders alive; these deletes only drop our names.
    gl.glDeleteShader(vertexShader);
    gl.glDeleteShader(fragmentShader);
    return program;
}

struct SharedKey {
    std::string vertexSource;
    std::string fragmentSource;
    std::string shareKey;
    bool operator==(const SharedKey&) const = default;
};

struct SharedKeyHash {
    size_t operator()(const SharedKey& key) const
    {
        const std::hash<std::string> hash;
        size_t value = hash(key.vertexSource);
        value = value * 31 + hash(key.fragmentSource);
        return value * 31 + hash(key.shareKey);
    }
};

struct SharedProgram {
    // 0 when the sources failed; then `failure` holds what to print again.
    GLuint program = 0;
    size_t holders = 0;
    uint32_t drawnStates = 0;
    LinkFailure failure;
};

using SharedMap = std::unordered_map<SharedKey, SharedProgram, SharedKeyHash>;

struct SharedPrograms {
    SharedMap byKey;
    // Linked programs only, for releaseProgram; elements of a node-based map stay put.
    std::unordered_map<GLuint, SharedMap::value_type*> byProgram;
};

SharedPrograms& sharedPrograms()
{
    static SharedPrograms shared;
    return shared;
}

}  // namespace

GLuint compileShader(GLenum stage, const char* source, const std::string& label)
{
    LinkFailure failure;
    const GLuint shader = compileStage(stage, source, failure);
    if (shader == 0)
        printFailure(failure, label);
    return shader;
}

GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   const std::string& label)
{
    if (vertexSource.empty() || fragmentSource.empty())
        return 0;
    LinkFailure failure;
    const GLuint program = linkStages(vertexSource, fragmentSource, failure);
    if (program == 0)
        printFailure(failure, label);
    return program;
}

GLuint acquireProgram(const std::string& vertexSource, const std::string& fragmentSource,
                      const std::string& shareKey, const std::string& label)
{
    if (vertexSource.empty() || fragmentSource.empty())
        return 0;
    SharedPrograms& shared = sharedPrograms();
    auto [slot, added] =
        shared.byKey.try_emplace(SharedKey{vertexSource, fragmentSource, shareKey});
    SharedProgram& entry = slot->second;
    if (added) {
        entry.program = linkStages(vertexSource, fragmentSource, entry.failure);
        if (entry.program != 0)
            shared.byProgram[entry.program] = &*slot;
    }
    if (entry.program == 0) {
        // Every build that asks for a broken shader says so, as if it had compiled it.
        printFailure(entry.failure, label);
        return 0;
    }
    ++entry.holders;
    return entry.program;
}

size_t sharedProgramCount() { return sharedPrograms().byProgram.size(); }

bool firstDrawInState(GLuint program, uint32_t stateBit)
{
    auto found = sharedPrograms().byProgram.find(program);
    if (found == sharedPrograms().byProgram.end())
        return true;
    SharedProgram& entry = found->second->second;
    const bool first = (entry.drawnStates & stateBit) != stateBit;
    entry.drawnStates |= stateBit;
    return first;
}

const UniformTable& uniformTableFor(GLuint program)
{
    if (program == 0)
        return emptyTable();
    auto& tables = programTables();
    auto found = tables.find(program);
    if (found != tables.end())
        return found->second;
    UniformTable& table = tables[program];
    fillUniformTable(program, table);
    return table;
}

const UniformInfo* findUniform(GLuint program, std::string_view name)
{
    const UniformTable& table = uniformTableFor(program);
    auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

void forgetProgramUniforms(GLuint program)
{
    if (program != 0)
        programTables().erase(program);
}

void releaseProgram(GLuint& program)
{
    if (program == 0) return;
    SharedPrograms& shared = sharedPrograms();
    auto found = shared.byProgram.find(program);
    if (found != shared.byProgram.end()) {
        SharedProgram& entry = found->second->second;
        if (entry.holders > 1) {
            --entry.holders;
            program = 0;
            return;
        }
        const auto slot = shared.byKey.find(found->second->first);
        shared.byProgram.erase(found);
        shared.byKey.erase(slot);
    }
    forgetProgramUniforms(program);
    gl.glDeleteProgram(program);
    program = 0;
}

size_t cachedProgramCount() { return programTables().size(); }

bool isIntegerLikeUniform(GLenum type)
{
    return type == GL_INT || type == GL_BOOL || type == GL_SAMPLER_1D || type == GL_SAMPLER_2D;
}

int roundToInt(float value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(static_cast<double>(value));
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

bool writeUniformFloat(const UniformInfo& info, float value)
{
    if (isIntegerLikeUniform(info.type)) {
        gl.glUniform1i(info.location, roundToInt(value));
        return true;
    }
    if (info.type == GL_FLOAT) {
        gl.glUniform1f(info.location, value);
        return true;
    }
    return false;
}

bool writeUniformInt(const UniformInfo& info, int value)
{
    if (isIntegerLikeUniform(info.type)) {
        gl.glUniform1i(info.location, value);
        return true;
    }
    if (info.type == GL_FLOAT) {
        gl.glUniform1f(info.location, static_cast<float>(value));
        return true;
    }
    return false;
}

bool writeUniformVec(const UniformInfo& info, int componentCount, float x, float y, float z,
                     float w)
{
    // Components the caller does not give are 0, a missing fourth one is 1.
    if (componentCount < 3)
        z = 0.0f;
    if (componentCount < 4)
        w = 1.0f;
    switch (info.type) {
    case GL_FLOAT_VEC2:
        gl.glUniform2f(info.location, x, y);
        return true;
    case GL_FLOAT_VEC3:
        gl.glUniform3f(info.location, x, y, z);
        return true;
    case GL_FLOAT_VEC4:
        gl.glUniform4f(info.location, x, y, z, w);
        return true;
    default:
        return false;
    }
}

bool setUniformFloat(GLuint program, std::string_view name, float value)
{
    const UniformInfo* info = findUniform(program, name);
    return info != nullptr && writeUniformFloat(*info, value);
}

bool setUniformInt(GLuint program, std::string_view name, int value)
{
    const UniformInfo* info = findUniform(program, name);
    return info != nullptr && writeUniformInt(*info, value);
}

bool setUniformVec2(GLuint program, std::string_view name, float x, float y)
{
    const UniformInfo* info = findUniform(program, name);
    return info != nullptr && writeUniformVec(*info, 2, x, y, 0.0f, 1.0f);
}

bool setUniformVec3(GLuint program, std::string_view name, float x, float y, float z)
{
    const UniformInfo* info = findUniform(program, name);
    return info != nullptr && writeUniformVec(*info, 3, x, y, z, 1.0f);
}

bool setUniformVec4(GLuint program, std::string_view name, float x, float y, float z, float w)
{
    const UniformInfo* info = findUniform(program, name);
    return info != nullptr && writeUniformVec(*info, 4, x, y, z, w);
}

void setStandardUniforms(GLuint program, float timeSeconds, int frame, float alpha, int width,
                         int height)
{
    const float widthF = static_cast<float>(width);
    const float heightF = static_cast<float>(height);
    setUniformVec3(program, "iResolution", widthF, heightF, 1.0f);
    setUniformVec3(program, "uResolution", widthF, heightF, 1.0f);
    setUniformFloat(program, "iTime", timeSeconds);
    setUniformFloat(program, "uTime", timeSeconds);
    setUniformInt(program, "iFrame", frame);
    setUniformFloat(program, "uAlpha", alpha);
    setUniformVec2(program, "iMouse", 0.0f, 0.0f);
}

void setChannelResolutions(GLuint program, const std::array<TextureRef, 4>& channels,
                           int defaultWidth, int defaultHeight, const InputTexture* input)
{
    if (program == 0)
        return;
    const UniformInfo* array = findUniform(program, "iChannelResolution");
    const int inputChannel =
        (input != nullptr && input->texture != 0) ? std::clamp(input->channel, 0, 3) : -1;
    for (int channel = 0; channel < 4; ++channel) {
        const TextureRef& slot = channels[static_cast<size_t>(channel)];
        int width = slot.texture != 0 ? slot.width : defaultWidth;
        int height = slot.texture != 0 ? slot.height : defaultHeight;
        if (channel == inputChannel) {
            width = input->width > 0 ? input->width : defaultWidth;
            height = input->height > 0 ? input->height : defaultHeight;
        }
        GLint location = -1;
        if (array != nullptr && array->location >= 0 && channel < array->size) {
            location = array->location + channel;
        } else {
            char elementName[32];
            std::snprintf(elementName, sizeof elementName, "iChannelResolution[%d]", channel);
            location = gl.glGetUniformLocation(program, elementName);
            if (location < 0)
                continue;
        }
        // ShaderToy declares vec3 iChannelResolution[4] (z is the pixel aspect); a two-component
        // write to it would be rejected by GL and leave every size at zero.
        if (array != nullptr && array->type == GL_FLOAT_VEC3)
            gl.glUniform3f(location, static_cast<float>(width), static_cast<float>(height), 1.0f);
        else
            gl.glUniform2f(location, static_cast<float>(width), static_cast<float>(height));
    }
}
