pragma ComponentBehavior: Bound

import QtQuick

// The layer effect that clips an item to a rounded rectangle of its own size
// (a circle when the radius is half its side), antialiased, with a shader
// compiled when the program is built:
//     layer.enabled: true
//     layer.effect: RoundedMask { radius: 16 }
ShaderEffect {
    // Set by the layer: the item drawn into a texture.
    property var source
    property real radius: 0
    readonly property size itemSize: Qt.size(width, height)

    fragmentShader: "qrc:/Tavrune/shaders/rounded_mask.frag.qsb"
}
