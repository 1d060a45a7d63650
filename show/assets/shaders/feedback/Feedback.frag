#version 330 core
// Shows the feedback picture with a vignette.
in vec2 vUV;
out vec4 FragColor;
uniform sampler2D iChannel0;
uniform float uAlpha;
void main()
{
    vec3 colour = texture(iChannel0, vUV).rgb;
    float vignette = smoothstep(0.9, 0.3, length(vUV - 0.5));
    FragColor = vec4(colour * (0.35 + 0.65 * vignette), uAlpha);
}
