pragma ComponentBehavior: Bound

import QtQuick
import Tavrune

// A portrait cropped to a circle (the picture fills it), or a person icon in
// `fallbackColor` (gold unless told) when the picture cannot be shown.
Item {
    id: portrait

    property string path
    property real fallbackIconSize: 21
    property color fallbackColor: Theme.gold
    readonly property bool showingFallback: face.showingFallback

    DynamicAssetImage {
        id: face
        objectName: "portraitImage"
        anchors.fill: parent
        path: portrait.path
        fit: Image.PreserveAspectCrop
        visible: !face.showingFallback
        fallback: Component { Item {} }
        layer.enabled: true
        layer.effect: RoundedMask { radius: Math.min(width, height) / 2 }
    }
    Text {
        objectName: "portraitFallbackIcon"
        anchors.centerIn: parent
        visible: face.showingFallback
        text: "person"
        font.family: Theme.iconFont
        font.pixelSize: portrait.fallbackIconSize
        color: portrait.fallbackColor
        Accessible.ignored: true
    }
}
