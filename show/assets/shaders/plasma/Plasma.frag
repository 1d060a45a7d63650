#version 330 core
// Warm plasma: two colours mixed by layered sine waves.
in vec2 vUV;
out vec4 FragColor;
uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform float uSpeed;
uniform vec3 uColorA;
uniform vec3 uColorB;
void main()
{
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float t = iTime * uSpeed;
    float v = sin(p.x * 6.0 + t) + sin(p.y * 5.0 - t * 1.3)
            + sin((p.x + p.y) * 4.0 + t * 0.7) + sin(length(p * 7.0) - t * 2.0);
    vec3 colour = mix(uColorA, uColorB, 0.5 + 0.25 * v);
    colour += 0.15 * vec3(sin(v * 3.14159 + t), 0.0, cos(v * 3.14159));
    FragColor = vec4(colour, uAlpha);
}
