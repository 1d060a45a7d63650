#version 330 core
// Twinkling points, drawn additively over the scene below.
in vec2 vUV;
out vec4 FragColor;
uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform float uDensity;
float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
void main()
{
    vec2 p = gl_FragCoord.xy / iResolution.y * (uDensity / 10.0);
    vec2 cell = floor(p);
    vec2 local = fract(p) - 0.5;
    float seed = hash(cell);
    vec2 offset = vec2(hash(cell + 3.1), hash(cell + 7.7)) - 0.5;
    float twinkle = 0.5 + 0.5 * sin(iTime * (2.0 + 4.0 * seed) + seed * 6.28);
    float star = step(0.75, seed) * smoothstep(0.08, 0.0, length(local - offset * 0.6)) * twinkle;
    FragColor = vec4(vec3(0.8, 0.9, 1.0) * star, star * uAlpha);
}
