pragma ComponentBehavior: Bound

import QtQuick

// The soft shadow of a rounded rectangle, drawn by a shader compiled when the
// program is built. Lay it out as the rectangle grown by `blur` on every side:
// the colour is full inside the rectangle and fades out over the blur.
ShaderEffect {
    property real radius: 0
    property real blur: 12
    property color color: Qt.rgba(0, 0, 0, 0.45)
    readonly property size itemSize: Qt.size(width, height)

    fragmentShader: "qrc:/Tavrune/shaders/soft_shadow.frag.qsb"
}
