// Shaders.cpp: shader sources. Attribute locations are fixed here and mirrored in GlesRenderer.cpp.
#include "render/gles/Shaders.h"

namespace render::shaders {

// Builds the model matrix from four per-instance columns. The cofactor matrix needs no division,
// but its normals vary in length, hence the normalize. In the outline pass the normal goes through
// uViewProj with w = 0, which leaves translation out, and a normal with no screen direction leaves
// its vertex in place instead of dividing by zero. Clip space spans 2 units across the viewport,
// and multiplying by clip.w cancels the later perspective divide, so the rim has the same pixel
// width at any depth: width 3 at scale 1 on 960 pixels moves a vertex 6/960 = 0.00625, which is 3
// pixels.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams;

uniform mat4 uViewProj;
uniform vec2 uViewport;     // pixels
uniform float uPixelScale;  // screen height / 960: outlines keep their look on every screen
uniform mediump int uOutline;

out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // The cofactor matrix carries normals correctly under non-uniform scale.
    vec3 n = cross(m[1], m[2]) * aNormal.x + cross(m[2], m[0]) * aNormal.y + cross(m[0], m[1]) * aNormal.z;
    n = normalize(n);
    vec4 clip = uViewProj * world;
    if (uOutline == 1) {
        float width = aParams.x * uPixelScale;
        if (width <= 0.0) {
            // No outline for this instance: outside the clip volume, so nothing is drawn.
            gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
            vNormal = n;
            vWorld = world.xyz;
            vColor = aColor;
            return;
        }
        vec2 dir = (uViewProj * vec4(n, 0.0)).xy;
        float len = length(dir);
        dir = len > 1e-6 ? dir / len : vec2(0.0);
        clip.xy += dir * (2.0 * width / uViewport) * clip.w;
    }
    gl_Position = clip;
    vNormal = n;
    vWorld = world.xyz;
    vColor = aColor;
}
)";

// Dividing by uLightDir.y gives an upward face diffuse 1 and shade 0.62 + 0.38 = 1, so the light
// must come from above: y must stay greater than zero. Faces turned straight to the light go past
// 1 (with y = 0.8, diffuse is 1.25 and shade 1.095), which the final min() caps. The normal is
// normalised again because interpolation shortens it. uOutline is mediump in both stages since a
// uniform they share must have one precision, and their defaults for int differ. The outline
// branch returns before any lighting; a white object gets a rim of about (0.20, 0.22, 0.27).
const char* const kMeshFragment = R"(#version 300 es
precision highp float;

uniform vec3 uLightDir;  // towards the light, unit length
uniform vec3 uCameraPos;
uniform mediump int uOutline;

in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
out vec4 fragColor;

// Whole powers by repeated squaring: the same curve as pow(), which costs a
// software rasteriser a logarithm and an exponential at every pixel.
float pow3(float x) { return x * x * x; }
float pow4(float x) { float x2 = x * x; return x2 * x2; }
float pow60(float x) { float x4 = pow4(x); float x8 = x4 * x4; float x16 = x8 * x8; return x16 * x16 * x16 * x8 * x4; }

void main() {
    if (uOutline == 1) {
        // A deep shade of the object's own colour, leaning to navy: dark enough
        // to read as a rim on bright water, still tied to the colour.
        vec3 rim = mix(vColor.rgb * 0.32, vec3(0.06, 0.09, 0.2), 0.45);
        fragColor = vec4(rim, vColor.a);
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    // Scaled so a face pointing straight up shows the material colour itself.
    float diffuse = max(dot(n, uLightDir), 0.0) / uLightDir.y;
    float shade = 0.62 + 0.38 * diffuse;
    // Undersides pick up the water's blue.
    vec3 bounce = vec3(0.05, 0.12, 0.16) * max(-n.y, 0.0);
    vec3 color = vColor.rgb * shade + bounce;
    float rim = pow3(1.0 - max(dot(n, v), 0.0));
    color += rim * 0.1;
    vec3 h = normalize(uLightDir + v);
    color += pow60(max(dot(n, h), 0.0)) * 0.12;
    fragColor = vec4(min(color, vec3(1.0)), vColor.a);
}
)";

// The water: what changes slowly over the sheet (the swells' colour, the sky
// they mirror, the sun's glint on them and the wander of the ripples' lines)
// is worked out at the grid's vertices and carried across each cell; only the
// thin ripple lines are worked out at each pixel. (Seen from the game's camera
// the glint never comes near the eye: it adds nothing to any pixel, at the
// vertices or at the pixels, so it costs the pixels nothing.)
const char* const kWaterVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;

uniform mat4 uViewProj;
uniform mat4 uModel;
uniform float uTime;
uniform float uWaveHeight;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;

out vec2 vRipple;  // where the pixel lies in the ripples' pattern
out vec2 vWander;  // the phase of each family of ripple lines, less its straight part
out vec3 vColor;   // the swell's colour with the sky mirrored and the glint added

// Whole powers by repeated squaring: the same curves as pow().
float pow4(float x) { float x2 = x * x; return x2 * x2; }
float pow90(float x) { float x2 = x * x; float x4 = x2 * x2; float x8 = x4 * x4; float x16 = x8 * x8; float x64 = (x16 * x16) * (x16 * x16); return x64 * x16 * x8 * x2; }

void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec2 p = world.xz;
    // Three slow swells; the height and its slope come out together.
    vec2 k1 = vec2(0.55, 0.32), k2 = vec2(-0.28, 0.71), k3 = vec2(0.93, -0.47);
    float a1 = dot(k1, p) + uTime * 0.9, a2 = dot(k2, p) + uTime * 1.3, a3 = dot(k3, p) + uTime * 1.7;
    float h = 0.5 * sin(a1) + 0.3 * sin(a2) + 0.2 * sin(a3);
    vec2 slope = 0.5 * cos(a1) * k1 + 0.3 * cos(a2) * k2 + 0.2 * cos(a3) * k3;
    world.y += uWaveHeight * h;
    vec3 n = normalize(vec3(-uWaveHeight * slope.x, 1.0, -uWaveHeight * slope.y));
    vec3 v = normalize(uCameraPos - world.xyz);
    vec3 base = uColor.rgb * (0.96 + 0.06 * h);
    float fresnel = pow4(1.0 - max(dot(n, v), 0.0));
    vColor = mix(base, vec3(0.78, 0.93, 1.0), fresnel * 0.55);
    vColor += pow90(max(dot(reflect(-uLightDir, n), v), 0.0)) * 0.35;
    vec2 q = world.xz * 0.55;
    vRipple = q * vec2(1.7, 1.9);
    vWander = vec2(sin(q.y * 1.3 + uTime * 0.7) * 1.6 + uTime * 0.5, sin(q.x * 1.1 - uTime * 0.6) * 1.6 - uTime * 0.4);
    gl_Position = uViewProj * world;
}
)";

// The product of the two sines is zero wherever either one is, so the bright lines form two
// crossing families. Only a product within 0.1 of zero brightens the pixel: at 0.05, lines is
// 0.95, smoothstep gives 0.5 and the colour gains 0.03, half of the largest gain. The phases are
// added here, not in the vertex stage, because vRipple is linear in world position and
// interpolates exactly, while vWander bends and is only approximated across a cell; a coarser grid
// would put kinks in the lines. Alpha is fixed at 1, whatever alpha uColor has.
const char* const kWaterFragment = R"(#version 300 es
precision highp float;

in vec2 vRipple;
in vec2 vWander;
in vec3 vColor;
out vec4 fragColor;

void main() {
    // Bright, thin, wandering lines, like sunlight caught in ripples.
    float lines = 1.0 - abs(sin(vRipple.x + vWander.x) * sin(vRipple.y + vWander.y));
    fragColor = vec4(min(vColor + smoothstep(0.9, 1.0, lines) * 0.06, vec3(1.0)), 1.0);
}
)";

// Every position is worked out afresh from origin, age and seed, so no motion is kept between
// frames and one seed repeats one path. The 0.618034 turn spreads neighbouring seeds around the
// circle, and r1 adds up to a quarter turn. A splash with r3 = 0.5 rises by 3.6 * age - 7 * age *
// age: it peaks near 0.46 at 0.26 seconds and is back at its start height by 0.51. Outside its
// lifetime a particle has all its corners put beyond the far plane. Style 6 must skip that test,
// because its aStyle.z is a half size, not a lifetime.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;      // -1..1
layout(location = 1) in vec4 aOriginAge;   // origin, age in seconds
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aStyle;       // style, seed, lifetime, size

uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vLocal;
out vec4 vColor;
flat out int vShape;

float hash(float n) { return fract(sin(n * 12.9898 + 78.233) * 43758.5453); }

vec3 hueColor(float h) {
    vec3 k = clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return mix(vec3(1.0), k, 0.85);
}

void main() {
    int style = int(aStyle.x + 0.5);
    float seed = aStyle.y;
    float life = max(aStyle.z, 0.001);
    float size = aStyle.w;
    float age = aOriginAge.w;
    float t = clamp(age / life, 0.0, 1.0);
    vec3 origin = aOriginAge.xyz;
    vLocal = aCorner;
    vColor = aColor;
    if (style != 6 && (age < 0.0 || age > life)) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        vShape = 0;
        return;
    }
    float r1 = hash(seed * 1.17), r2 = hash(seed * 2.31 + 1.7), r3 = hash(seed * 3.77 + 2.9), r4 = hash(seed * 5.13 + 4.1);
    float angle = 6.2831853 * (seed * 0.618034 + 0.25 * r1);
    vec3 radial = vec3(cos(angle), 0.0, sin(angle));
    vec3 pos = origin;
    vec2 extent = vec2(size);
    bool flatOnWater = false;
    float spin = 0.0;
    float fade = 1.0;
    vShape = 0;
    if (style == 0) {          // splash: droplets thrown up and out, falling back
        pos += radial * (1.0 + 1.4 * r2) * age + vec3(0.0, (2.6 + 2.0 * r3) * age - 7.0 * age * age, 0.0);
        extent *= 1.0 - 0.5 * t;
        fade = 1.0 - t * t;
    } else if (style == 1) {   // ring spreading on the water
        flatOnWater = true;
        float grow = 1.0 - (1.0 - t) * (1.0 - t);
        extent *= mix(0.35, 1.7, grow) * (seed < 1.0 ? 1.0 : 0.7);
        pos.y += 0.02;
        fade = 1.0 - t;
        vShape = 3;
    } else if (style == 2) {   // sparkle: twinkling stars drifting upward
        pos += radial * (0.35 + 0.7 * r2) * (0.5 + t) + vec3(0.0, 0.3 + (0.6 + 0.9 * r3) * t, 0.0);
        extent *= (0.65 + 0.35 * sin(age * 22.0 + seed * 3.0)) * (1.0 - 0.4 * t);
        fade = 1.0 - t;
        vShape = 1;
    } else if (style == 3) {   // confetti: a burst that slows, then flutters down
        float burst = 1.0 - exp(-3.0 * age);
        pos += radial * (1.2 + 1.6 * r2) * burst + vec3(0.0, (2.2 + 1.4 * r3) * burst - 1.1 * age, 0.0);
        pos += uCameraRight * sin(age * 7.0 + seed) * 0.12;
        spin = age * (6.0 + 8.0 * r4) * (r1 < 0.5 ? -1.0 : 1.0);
        extent *= vec2(1.0, 0.55 + 0.45 * abs(sin(age * 9.0 + seed)));
        if (min(aColor.r, min(aColor.g, aColor.b)) > 0.9) vColor.rgb = hueColor(r4);
        fade = 1.0 - smoothstep(0.75, 1.0, t);
        vShape = 2;
    } else if (style == 4) {   // foam: bubbles drifting out on the surface
        flatOnWater = true;
        pos += radial * (1.0 + 0.8 * t + 0.3 * r2);
        pos.y -= 0.12;
        extent *= 0.6 + 0.6 * t;
        fade = sin(3.14159 * t) * 0.7;
    } else if (style == 5) {   // puff at a customer's feet
        pos += radial * (0.15 + 0.6 * t) + vec3(0.0, 0.1 + 0.25 * t, 0.0);
        extent *= 0.6 + 0.8 * t;
        fade = (1.0 - t) * 0.9;
    } else {                   // soft shadow: an ellipse lying on the water
        flatOnWater = true;
        extent = vec2(aStyle.w, aStyle.z);
        vShape = 4;
    }
    vColor.a *= fade;
    vec2 c = aCorner;
    if (spin != 0.0) c = mat2(cos(spin), sin(spin), -sin(spin), cos(spin)) * c;
    vec3 world = flatOnWater ? pos + vec3(c.x * extent.x, 0.0, c.y * extent.y)
                             : pos + uCameraRight * (c.x * extent.x) + uCameraUp * (c.y * extent.y);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Works on vLocal, where the quad's edges lie at 1 and its corners at about 1.41; each round shape
// reaches zero by d = 1, so the square never shows. The star stays bright where q.x * q.y is
// small, along the axes: at (0.5, 0) it gives about 0.4, but at (0.35, 0.35) it is zero and only
// the core's 0.09 is left. The ring peaks at 0.82 and ends 0.12 to either side. Shape 2 fills the
// whole quad. Alpha up to 0.004, about one step of an 8-bit channel, is discarded, so such pixels
// write nothing at all.
const char* const kParticleFragment = R"(#version 300 es
precision highp float;

in vec2 vLocal;
in vec4 vColor;
flat in int vShape;
out vec4 fragColor;

void main() {
    float d = length(vLocal);
    float a;
    if (vShape == 1) {
        // Four-pointed star with a bright core.
        vec2 q = abs(vLocal);
        float star = 1.0 - smoothstep(0.0, 0.22, q.x * q.y * 4.0 + d * 0.25);
        a = max(star * (1.0 - smoothstep(0.8, 1.0, d)), exp(-d * d * 10.0));
    } else if (vShape == 2) {
        a = 1.0;
    } else if (vShape == 3) {
        a = 1.0 - smoothstep(0.0, 0.12, abs(d - 0.82));
    } else if (vShape == 4) {
        a = 1.0 - smoothstep(0.45, 1.0, d);
    } else {
        a = 1.0 - smoothstep(0.55, 1.0, d);
    }
    a *= vColor.a;
    if (a <= 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Passes the attributes through; what aUv means depends on the mode in aShape.x, which the
// fragment stage reads: an atlas position for text, a point measured from the centre for rounded
// shapes, the -1..1 square for symbols. aShape describes the whole quad yet is interpolated, so
// all its corners must carry the same values. The fragment stage adds 0.5 before truncating, so a
// mode that arrives as 2.9999 still reads as 3. A fragment shader that declares only some of these
// outputs, as kSolidQuadFragment does, still links with this one.
const char* const kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;

uniform mat4 uMatrix;

out vec2 vUv;
out vec4 vColor;
out vec4 vShape;

void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// Coverage decides what is discarded, so a rounded mask leaves no stencil mark outside its
// corners, while zero alpha alone discards nothing. Mode 0 keeps coverage 1. For mode 2, a half
// size of (50, 20) and radius 30 clamp r to 20: point (50, 0) gives distance 0 and coverage 0.5,
// and corner (50, 20) gives 8.28, outside. Mode 3 keeps a band 0.4 * r wide inside the edge, so a
// ring needs a radius. Symbol distances shrunk by 0.62 are multiplied back, to stay in the quad's
// units. The 1e-4 floors prevent division by zero.
const char* const kQuadFragment = R"(#version 300 es
precision highp float;

uniform sampler2D uAtlas;

in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
out vec4 fragColor;

float box(vec2 p, vec2 b) {
    vec2 q = abs(p) - b;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}

// A piece's mark (engine::SymbolShape) as a distance, in the quad's -1..1 square.
float symbol(vec2 p, int s) {
    if (s == 0) return length(p) - 0.78;
    if (s == 1) return box(p, vec2(0.66));
    if (s == 3) return (abs(p.x) + abs(p.y) - 0.8) * 0.7071;
    if (s == 4) return min(box(p, vec2(0.82, 0.27)), box(p, vec2(0.27, 0.82)));
    p.x = abs(p.x);
    if (s == 2) {
        p += vec2(-0.85, 0.69);
        if (p.x + 1.732 * p.y > 0.0) p = vec2(p.x - 1.732 * p.y, -1.732 * p.x - p.y) * 0.5;
        p.x -= clamp(p.x, -1.7, 0.0);
        return -length(p) * sign(p.y);
    }
    if (s == 5) {
        vec2 k = vec2(0.809, -0.588);
        p -= 2.0 * max(dot(k, p), 0.0) * k;
        k.x = -k.x;
        p -= 2.0 * max(dot(k, p), 0.0) * k;
        p.x = abs(p.x);
        p.y -= 0.84;
        vec2 ba = vec2(0.247, -0.66);
        return length(p - ba * clamp(dot(p, ba) / dot(ba, ba), 0.0, 0.84)) * sign(p.y * ba.x - p.x * ba.y);
    }
    p = vec2(p.x, p.y + 0.75) / 1.45;
    vec2 h = p - 0.5 * max(p.x + p.y, 0.0);
    p.y -= 1.0;
    return 1.45 * (p.y + p.x > 0.0 ? length(p - vec2(0.25, -0.25)) - 0.3536 : sqrt(min(dot(p, p), dot(h, h))) * sign(p.x - p.y - 1.0));
}

void main() {
    int mode = int(vShape.x + 0.5);
    vec4 color = vColor;
    // Coverage, apart from the colour's alpha: a quad that only writes the
    // stencil may be fully transparent, and must still be drawn where it covers.
    float coverage = 1.0;
    if (mode == 1) {
        // Distance-field text: the fill at 0.5, a dark outline vShape.y further out.
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.75, 1e-4);
        float fill = smoothstep(0.5 - w, 0.5 + w, d);
        float edge = 0.5 - vShape.y;
        float outline = smoothstep(edge - w, edge + w, d);
        vec4 outlineColor = vec4(0.04, 0.12, 0.22, 0.65);
        color.rgb = mix(outlineColor.rgb, vColor.rgb, fill);
        coverage = max(fill, outline * outlineColor.a);
    } else if (mode == 2 || mode == 3) {
        // A rounded rectangle (or ring) in the quad's own units: vUv is the point,
        // vShape.yz the half size, vShape.w the corner radius.
        vec2 extent = vShape.yz;
        float r = min(vShape.w, min(extent.x, extent.y));
        vec2 q = abs(vUv) - extent + r;
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        if (mode == 3) dist = abs(dist + r * 0.2) - r * 0.2;
        float aa = max(fwidth(dist), 1e-4);
        coverage = clamp(0.5 - dist / aa, 0.0, 1.0);
        if (mode == 2) {
            // A soft top-to-bottom shade and a darker lip along the bottom edge:
            // rounded panels and buttons read as pressable.
            float up = clamp(vUv.y / max(extent.y, 1.0) * 0.5 + 0.5, 0.0, 1.0);
            float lip = smoothstep(-extent.y + r * 0.45, -extent.y + r * 0.35, vUv.y);
            color.rgb *= mix(0.92, 1.06, up) * (1.0 - 0.18 * lip);
        }
    } else if (mode == 4) {
        vec3 dark = vec3(0.06, 0.1, 0.18);
        if (vShape.z > 0.5) {
            // A badge: the shape, scaled into a light disc with a dark edge.
            float d = symbol(vUv / 0.62, int(vShape.y + 0.5)) * 0.62;
            float disc = length(vUv) - 1.0;
            float aa = max(fwidth(disc), 1e-4);
            float edge = clamp(0.5 - (disc + 0.12) / aa, 0.0, 1.0);
            color.rgb = mix(dark, vColor.rgb, edge);
            color.rgb = mix(color.rgb, dark, clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0));
            coverage = clamp(0.5 - disc / aa, 0.0, 1.0);
        } else {
            // A dark shape in a rim of the quad's colour: readable on a raft of
            // any colour, and never taken for a raft's white seats.
            float d = symbol(vUv, int(vShape.y + 0.5));
            float aa = max(fwidth(d), 1e-4);
            color.rgb = mix(vColor.rgb, dark, clamp(0.5 - d / aa, 0.0, 1.0));
            coverage = clamp(0.5 - (d - 0.14) / aa, 0.0, 1.0);
        }
    }
    if (coverage <= 0.002) discard;
    color.a *= coverage;
    fragColor = color;
}
)";

// Must stay equal to mode 0 of kQuadFragment, where coverage is 1 and the colour leaves unchanged;
// a change to that path has to be made here too, or solid quads will look different depending on
// the program that draws them. There is no discard, so a quad with alpha 0 still reaches the
// stencil over its whole area. It ignores vShape and vUv, so a quad of any other mode would come
// out as a plain filled rectangle: a glyph as a block, a rounded panel with square corners.
const char* const kSolidQuadFragment = R"(#version 300 es
precision highp float;

in vec4 vColor;
out vec4 fragColor;

void main() { fragColor = vColor; }
)";

}  // namespace render::shaders
