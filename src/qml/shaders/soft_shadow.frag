#version 440
// A soft shadow of a rounded rectangle: full colour inside the rectangle
// (inset by the blur), fading to nothing over twice the blur outside it.
// The item is the rectangle grown by the blur on every side.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float radius;
    float blur;
    vec4 color;
};

void main()
{
    vec2 halfSize = itemSize * 0.5 - vec2(blur);
    vec2 q = abs(qt_TexCoord0 * itemSize - itemSize * 0.5) - (halfSize - vec2(radius));
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float alpha = 1.0 - smoothstep(-blur, blur, distance);
    // The colour arrives premultiplied, as the scene graph blends it.
    fragColor = color * (alpha * qt_Opacity);
}
