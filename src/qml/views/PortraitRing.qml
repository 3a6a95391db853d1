pragma ComponentBehavior: Bound

import QtQuick
import Tavrune

// The protagonist's portrait in a circle with a thin ring, a person icon
// when it cannot be shown, a larger person icon without a player.
Item {
    id: ring
    property var protagonist
    property real diameter: 36
    property color ringColor: Theme.gold
    property real fallbackIconSize: 21
    property real noPlayerIconSize: 28
    property color noPlayerColor: Theme.gold

    implicitWidth: diameter
    implicitHeight: diameter

    Text {
        objectName: "noPlayerIcon"
        anchors.centerIn: parent
        visible: ring.protagonist === undefined || ring.protagonist === null
        text: "person"
        font.family: Theme.iconFont
        font.pixelSize: ring.noPlayerIconSize
        color: ring.noPlayerColor
        Accessible.ignored: true
    }
    Rectangle {
        anchors.centerIn: parent
        visible: ring.protagonist !== undefined && ring.protagonist !== null
        width: ring.diameter
        height: ring.diameter
        radius: width / 2
        color: Theme.deepSlate
        border.color: ring.ringColor
        border.width: 1.5

        CircularPortrait {
            anchors.fill: parent
            anchors.margins: 1.5
            path: ring.protagonist ? ring.protagonist.effectivePortraitPath : ""
            fallbackIconSize: ring.fallbackIconSize
            // Follows the ring: muted on an item of the bar not selected.
            fallbackColor: ring.ringColor
        }
    }
}
