#pragma once
// Source text to GL program, the per-program cache of active uniforms, and setters that adapt
// to the type the shader declared and skip what it does not declare: shader sources are
// authored content, so no uniform is ever assumed to exist.

#include "gl/glFunctions.h"
#include "gl/renderTarget.h"
#include "gl/textureCache.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct UniformInfo {
    // Always 0 or greater; uniforms without a location are not cached.
    GLint location = -1;
    // As reported by glGetActiveUniform (GL_FLOAT, GL_FLOAT_VEC2, GL_SAMPLER_2D, ...).
    GLenum type = 0;
    // Array length; 1 for a non-array.
    GLint size = 1;
};

// Hashes any string-like key, so lookups by const char* or string_view never allocate.
struct UniformNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using UniformTable = std::unordered_map<std::string, UniformInfo, UniformNameHash, std::equal_to<>>;

// The whole info log of a shader or program, however long.
std::string shaderInfoLog(GLuint shader);
std::string programInfoLog(GLuint program);
// Compiles one stage, printing nothing: the shader, or 0 with the compiler's whole log.
GLuint compileStageQuietly(GLenum stage, const char* source, std::string& log);
// Links two compiled stages, printing nothing: the program, or 0 with the linker's whole log.
// The stages stay the caller's to delete.
GLuint linkStagesQuietly(GLuint vertexShader, GLuint fragmentShader, std::string& log);
// Compiles one stage; 0 and a "[SHADER ERROR]" line with the whole log on failure.
GLuint compileShader(GLenum stage, const char* source, const std::string& label);
// 0 at once, silently, when either source is empty; 0 after "[SHADER ERROR]" or
// "[LINK ERROR]" when a stage does not compile or the program does not link.
GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   const std::string& label);

// The same program for everyone who asks with the same sources and share key, linked once
// with one uniform table however many instances or rebuilds hold it. Holders of one program
// share its uniform values, so the key must name whatever else decides what a holder writes
// (its kind and params). Each call that returns a program holds one reference, given back with
// releaseProgram; the last one deletes it. Empty sources give 0 silently; sources that failed
// give 0 and print their "[SHADER ERROR]" or "[LINK ERROR]" lines again, under this label,
// at every request, without compiling again.
GLuint acquireProgram(const std::string& vertexSource, const std::string& fragmentSource,
                      const std::string& shareKey, const std::string& label);
// Linked programs held through acquireProgram.
size_t sharedProgramCount();
// Software GL compiles a shader for real on its first draw in each pipeline state. True the
// first time a shared program is asked about a state (a bit of the caller's choosing), and
// always for programs that are not shared, so a warm-up draw runs once per program and state.
bool firstDrawInState(GLuint program, uint32_t stateBit);

// Built on first use and kept until forgotten; program 0 gets a shared empty table.
const UniformTable& uniformTableFor(GLuint program);
const UniformInfo* findUniform(GLuint program, std::string_view name);
// Must be called before a program is deleted, so a later program given the same name by GL
// does not inherit the table.
void forgetProgramUniforms(GLuint program);
// Gives back one holder's program and sets the name to 0. A shared program is deleted with
// its table when its last holder gives it back; any other program at once.
void releaseProgram(GLuint& program);
// Number of programs with a cached table.
size_t cachedProgramCount();

// All setters write to the current program (the caller has bound it) and return true when a
// GL uniform call was made.
bool setUniformFloat(GLuint program, std::string_view name, float value);
bool setUniformInt(GLuint program, std::string_view name, int value);
bool setUniformVec2(GLuint program, std::string_view name, float x, float y);
bool setUniformVec3(GLuint program, std::string_view name, float x, float y, float z);
bool setUniformVec4(GLuint program, std::string_view name, float x, float y, float z, float w);

// The same type rules at a known cache entry (used where the name was resolved already).
bool writeUniformFloat(const UniformInfo& info, float value);
bool writeUniformInt(const UniformInfo& info, int value);
bool writeUniformVec(const UniformInfo& info, int componentCount, float x, float y, float z,
                     float w);

// Int, bool and the 1D/2D samplers: written with glUniform1i.
bool isIntegerLikeUniform(GLenum type);
// Nearest integer, halves away from zero, clamped to the int range; NaN gives 0.
int roundToInt(float value);

// iResolution/uResolution, iTime/uTime, iFrame, uAlpha and iMouse.
void setStandardUniforms(GLuint program, float timeSeconds, int frame, float alpha, int width,
                         int height);
// iChannelResolution[0..3]: each channel's picture size, the input's where it takes a channel,
// the default size for empty channels.
void setChannelResolutions(GLuint program, const std::array<TextureRef, 4>& channels,
                           int defaultWidth, int defaultHeight, const InputTexture* input);
