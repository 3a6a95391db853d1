pragma ComponentBehavior: Bound

import QtQuick

// A radial gradient filling the item, from centreColor at its centre to
// edgeColor at the distance of its smaller side, drawn by a shader compiled
// when the program is built.
ShaderEffect {
    property color centreColor
    property color edgeColor
    readonly property size itemSize: Qt.size(width, height)

    fragmentShader: "qrc:/Tavrune/shaders/radial_fill.frag.qsb"
}
