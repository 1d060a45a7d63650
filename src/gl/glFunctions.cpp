#include "gl/glFunctions.h"

#include <SDL2/SDL.h>

GlFunctions gl;

namespace {

template <typename Pointer>
bool fetch(GlProcLookup lookup, Pointer& slot, const char* name)
{
    slot = reinterpret_cast<Pointer>(lookup(name));
    return slot != nullptr;
}

void* sdlLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

bool loadGlFunctions() { return loadGlFunctionsFrom(sdlLookup, gl); }

bool loadGlFunctionsFrom(GlProcLookup lookup, GlFunctions& table)
{
    table = GlFunctions{};
    return fetch(lookup, table.glCreateShader, "glCreateShader") &&
           fetch(lookup, table.glShaderSource, "glShaderSource") &&
           fetch(lookup, table.glCompileShader, "glCompileShader") &&
           fetch(lookup, table.glGetShaderiv, "glGetShaderiv") &&
           fetch(lookup, table.glGetShaderInfoLog, "glGetShaderInfoLog") &&
           fetch(lookup, table.glCreateProgram, "glCreateProgram") &&
           fetch(lookup, table.glAttachShader, "glAttachShader") &&
           fetch(lookup, table.glLinkProgram, "glLinkProgram") &&
           fetch(lookup, table.glGetProgramiv, "glGetProgramiv") &&
           fetch(lookup, table.glGetProgramInfoLog, "glGetProgramInfoLog") &&
           fetch(lookup, table.glGetActiveUniform, "glGetActiveUniform") &&
           fetch(lookup, table.glUseProgram, "glUseProgram") &&
           fetch(lookup, table.glDeleteShader, "glDeleteShader") &&
           fetch(lookup, table.glDeleteProgram, "glDeleteProgram") &&
           fetch(lookup, table.glGetUniformLocation, "glGetUniformLocation") &&
           fetch(lookup, table.glUniform1f, "glUniform1f") &&
           fetch(lookup, table.glUniform1i, "glUniform1i") &&
           fetch(lookup, table.glUniform2f, "glUniform2f") &&
           fetch(lookup, table.glUniform3f, "glUniform3f") &&
           fetch(lookup, table.glUniform4f, "glUniform4f") &&
           fetch(lookup, table.glGenVertexArrays, "glGenVertexArrays") &&
           fetch(lookup, table.glBindVertexArray, "glBindVertexArray") &&
           fetch(lookup, table.glDeleteVertexArrays, "glDeleteVertexArrays") &&
           fetch(lookup, table.glGenBuffers, "glGenBuffers") &&
           fetch(lookup, table.glBindBuffer, "glBindBuffer") &&
           fetch(lookup, table.glDeleteBuffers, "glDeleteBuffers") &&
           fetch(lookup, table.glBufferData, "glBufferData") &&
           fetch(lookup, table.glEnableVertexAttribArray, "glEnableVertexAttribArray") &&
           fetch(lookup, table.glVertexAttribPointer, "glVertexAttribPointer") &&
           fetch(lookup, table.glGenFramebuffers, "glGenFramebuffers") &&
           fetch(lookup, table.glBindFramebuffer, "glBindFramebuffer") &&
           fetch(lookup, table.glDeleteFramebuffers, "glDeleteFramebuffers") &&
           fetch(lookup, table.glFramebufferTexture2D, "glFramebufferTexture2D") &&
           fetch(lookup, table.glCheckFramebufferStatus, "glCheckFramebufferStatus") &&
           fetch(lookup, table.glActiveTexture, "glActiveTexture");
}
