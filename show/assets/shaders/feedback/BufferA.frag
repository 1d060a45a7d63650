#version 330 core
// Feedback pass: its own previous picture (iChannel1), faded and slightly zoomed, under a
// moving light, so trails build up over frames.
in vec2 vUV;
out vec4 FragColor;
uniform vec3 iResolution;
uniform float iTime;
uniform sampler2D iChannel1;
uniform float uDecay;
void main()
{
    vec2 uv = vUV;
    vec2 centred = (uv - 0.5) * 0.985 + 0.5;
    vec3 previous = texture(iChannel1, centred).rgb * uDecay;
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    vec2 light = 0.35 * vec2(cos(iTime * 1.7), sin(iTime * 2.3));
    float glow = 0.012 / (0.002 + dot(p - light, p - light));
    vec3 hue = 0.5 + 0.5 * cos(iTime + vec3(0.0, 2.0, 4.0));
    FragColor = vec4(min(previous + glow * hue * 0.08, vec3(1.0)), 1.0);
}
