#version 330 core
// Concentric rings that breathe outwards.
in vec2 vUV;
out vec4 FragColor;
uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform float uRingCount;
uniform vec3 uTint;
void main()
{
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float r = length(p);
    float a = atan(p.y, p.x);
    float rings = 0.5 + 0.5 * sin(r * uRingCount * 6.28318 - iTime * 3.0 + 0.4 * sin(a * 5.0 + iTime));
    vec3 colour = uTint * rings + vec3(0.05, 0.0, 0.1) * (1.0 - rings);
    colour *= smoothstep(0.95, 0.1, r);
    FragColor = vec4(colour, uAlpha);
}
