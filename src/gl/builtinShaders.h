#pragma once
// Shader sources the player carries itself: the vertex shader matching the full-screen quad
// and the image shader that places one picture (also the blit's program).

// aPos at location 0, aUV at location 1; passes vUV on.
inline constexpr const char* defaultVertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
out vec2 vUV;
void main()
{
    vUV = aUV;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// uv = vUV * uUvScale + uUvOffset; transparent outside [0, 1], else uTex with its alpha
// scaled by uAlpha.
inline constexpr const char* imageFragmentSource = R"(#version 330 core
in vec2 vUV;
out vec4 FragColor;
uniform sampler2D uTex;
uniform float uAlpha;
uniform vec2 uUvScale;
uniform vec2 uUvOffset;
void main()
{
    vec2 uv = vUV * uUvScale + uUvOffset;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) {
        FragColor = vec4(0.0);
        return;
    }
    vec4 color = texture(uTex, uv);
    FragColor = vec4(color.rgb, color.a * uAlpha);
}
)";
