#version 330 core
// Mixes the scene being left (texA) into the one coming in (texB). effectId picks the look;
// progress runs from 0 (all A) to 1 (all B).
in vec2 vUV;
out vec4 FragColor;

uniform sampler2D texA;
uniform sampler2D texB;
uniform float progress;
uniform float startDelay;
uniform int effectId;
uniform float softness;
uniform int bands;
uniform float rotationDeg;
uniform float blockSizePx;
uniform float noiseScale;
uniform float noiseSpeed;
uniform float noiseThreshold;
uniform float waveAmplitude;
uniform float dotFrequency;
uniform float dotPower;
uniform vec2 screenSize;

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float noise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

float fbm(vec2 p)
{
    float sum = 0.0;
    float amplitude = 0.5;
    for (int i = 0; i < 5; ++i) {
        sum += amplitude * noise(p);
        p *= 2.03;
        amplitude *= 0.5;
    }
    return sum;
}

// 0 shows A, 1 shows B: the edge at `edge` moves over `value` in [0, 1] as p grows.
float sweep(float value, float p)
{
    float s = max(softness, 0.0001);
    return smoothstep(value - s, value + s, p * (1.0 + 2.0 * s) - s);
}

vec2 rotated(vec2 uv)
{
    float a = radians(rotationDeg);
    vec2 c = uv - 0.5;
    return vec2(cos(a) * c.x - sin(a) * c.y, sin(a) * c.x + cos(a) * c.y) + 0.5;
}

void main()
{
    float p = clamp((progress - startDelay) / max(1.0 - startDelay, 0.0001), 0.0, 1.0);
    vec2 uv = vUV;
    vec2 aspect = vec2(screenSize.x / max(screenSize.y, 1.0), 1.0);
    vec4 a = texture(texA, uv);
    vec4 b = texture(texB, uv);
    float t = p * noiseSpeed;
    float m = p;

    if (effectId == 1) {
        // Wipe from left to right (turned by rotationDeg).
        m = sweep(rotated(uv).x, p);
    } else if (effectId == 2) {
        // Bands: each band wipes in turn.
        float n = float(max(bands, 1));
        float band = floor(rotated(uv).y * n);
        float local = clamp(p * 2.0 - band / n, 0.0, 1.0);
        m = sweep(fract(rotated(uv).x), local);
    } else if (effectId == 3) {
        // Curtains opening from the middle.
        m = sweep(1.0 - abs(uv.x - 0.5) * 2.0, 1.0 - p);
        m = 1.0 - m;
    } else if (effectId == 4) {
        // Wipe from top to bottom.
        m = sweep(1.0 - uv.y, p);
    } else if (effectId == 5) {
        // Dissolve: every pixel switches at its own moment.
        m = sweep(hash(floor(uv * screenSize)), p);
    } else if (effectId == 6) {
        // Smoke: soft noise clouds thin A away.
        float n = fbm(uv * aspect * noiseScale + vec2(0.0, t));
        m = sweep(n * noiseThreshold * 2.0 - 0.0, p);
    } else if (effectId == 7) {
        // Organic: domain-warped noise, slow and cellular.
        vec2 q = uv * aspect * noiseScale;
        vec2 warp = vec2(fbm(q + t), fbm(q - t + 5.2));
        m = sweep(fbm(q + 3.0 * warp), p);
    } else if (effectId == 8) {
        // Glitch: blocks jump to B at random, with a colour split near the switch.
        vec2 block = floor(uv * screenSize / max(blockSizePx, 1.0));
        float h = hash(block + floor(t * 8.0));
        m = step(h, p);
        float split = (1.0 - abs(p - 0.5) * 2.0) * 0.02;
        vec4 shifted = vec4(texture(texB, uv + vec2(split, 0.0)).r, b.g,
                            texture(texA, uv - vec2(split, 0.0)).b, 1.0);
        b = mix(b, shifted, step(noiseThreshold, h));
    } else if (effectId == 9) {
        // Wavy: a wipe whose edge ripples.
        float edge = uv.x + waveAmplitude * sin(uv.y * 18.0 + p * 12.0);
        m = sweep(edge, p * (1.0 + waveAmplitude * 2.0) - waveAmplitude);
    } else if (effectId == 10) {
        // Crosswarp: both pictures stretch towards each other as they cross.
        float x = smoothstep(0.0, 1.0, p * 2.0 + uv.x - 1.0);
        a = texture(texA, (uv - 0.5) * (1.0 - x) + 0.5);
        b = texture(texB, (uv - 0.5) * x + 0.5);
        m = x;
    } else if (effectId == 11) {
        // Burning: noise eats A with a glowing rim.
        float n = fbm(uv * aspect * noiseScale);
        float edge = p * 1.2 - 0.1;
        m = smoothstep(edge - softness, edge + softness, 1.0 - n);
        m = 1.0 - m;
        float rim = smoothstep(0.08, 0.0, abs(n - edge)) * (1.0 - step(0.999, p));
        b.rgb += rim * vec3(1.0, 0.45, 0.05);
    } else if (effectId == 12) {
        // Pixellated: A breaks into blocks that grow, then B resolves out of them.
        float size = max(blockSizePx * (1.0 - abs(p - 0.5) * 2.0), 1.0);
        vec2 cell = (floor(uv * screenSize / size) + 0.5) * size / screenSize;
        a = texture(texA, cell);
        b = texture(texB, cell);
        m = step(0.5, p);
    } else if (effectId == 13) {
        // Radial wipe: a clock hand sweeps B in.
        vec2 c = (uv - 0.5) * aspect;
        float angle = (atan(c.x, c.y) + 3.14159265) / 6.2831853;
        m = sweep(1.0 - angle, p);
    } else if (effectId == 14) {
        // Dots: a halftone of B grows until it covers A.
        vec2 c = uv * aspect * (dotFrequency / 20.0);
        float d = length(fract(c) - 0.5) * 1.414;
        float radius = pow(p, 1.0 / max(dotPower * 0.1, 0.0001));
        m = smoothstep(radius + softness, radius - softness, d);
    }
    FragColor = mix(a, b, clamp(m, 0.0, 1.0));
    FragColor.a = 1.0;
}
