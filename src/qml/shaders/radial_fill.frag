#version 440
// A radial gradient filling the item: centreColor at its centre, reaching
// edgeColor at the distance of its smaller side.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    vec4 centreColor;
    vec4 edgeColor;
};

void main()
{
    vec2 offset = (qt_TexCoord0 - vec2(0.5)) * itemSize;
    float t = clamp(length(offset) / max(min(itemSize.x, itemSize.y), 1.0), 0.0, 1.0);
    fragColor = mix(centreColor, edgeColor, t) * qt_Opacity;
}
