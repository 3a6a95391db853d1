pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrune

// The "Map" sheet: how many of the story's rooms are explored, the explored
// rooms as a pannable, zoomable map of octagons and passages, and a legend.
// It reads the game state from GameControllerProvider and takes no inputs.
// When it is first shown with the current room explored, it moves the map
// once so that room is in view.
Item {
    id: root
    objectName: "locationMapView"

    Accessible.role: Accessible.Pane
    Accessible.name: "Location map"

    // Whether the one move to the current room has been made (once per opening).
    property bool hasFitted: false
    readonly property bool wantsFit: !hasFitted && map.hasMap && map.hasCurrentPoint

    readonly property color slate: "#64748B"

    // The move is made after a frame, so the map area has its final size.
    function fitAfterFrame() {
        if (!root.wantsFit || !root.visible)
            return
        root.hasFitted = true
        canvas.fitToCurrentRoom()
    }

    LocationMapModel {
        id: map
        objectName: "mapModel"
        provider: GameControllerProvider
    }

    Connections {
        target: root.wantsFit ? root.Window.window : null
        function onFrameSwapped() { root.fitAfterFrame() }
    }

    Text {
        objectName: "noMapText"
        anchors.centerIn: parent
        visible: !map.hasMap
        text: "No map data available."
        color: Theme.white(0.54)
        font.pixelSize: 15
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ColumnLayout {
        anchors.fill: parent
        visible: map.hasMap
        spacing: 0

        // Header: the title over the chapter's, and the explored share.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 4
            Layout.bottomMargin: 12
            spacing: 12

            Text {
                text: "explore"
                font.family: Theme.iconFont
                font.pixelSize: 28
                color: Theme.gold
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: "Map"
                    color: Theme.gold
                    font.pixelSize: 20
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "mapChapterTitle"
                    Layout.fillWidth: true
                    text: map.chapterTitle
                    color: Theme.white(0.7)
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Rectangle {
                implicitWidth: explored.implicitWidth + 24
                implicitHeight: explored.implicitHeight + 12
                radius: height / 2
                color: Qt.rgba(0.83, 0.69, 0.22, 0.08)
                border.color: Theme.gold
                border.width: 1

                Text {
                    id: explored
                    objectName: "exploredText"
                    anchors.centerIn: parent
                    text: map.progressText
                    color: Theme.gold
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.white(0.1)
        }

        Item {
            id: mapArea
            objectName: "mapArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true

            Accessible.role: Accessible.Graphic
            Accessible.name: "Map of explored rooms"
            Accessible.description: "Drag or use the arrow keys to pan; wheel, plus or minus to zoom"

            // The explored rooms for assistive technology, read in the order
            // they were explored; the painted map covers it on screen.
            ListView {
                id: roomList
                objectName: "roomList"
                anchors.fill: parent
                interactive: false
                model: map.rooms
                Accessible.role: Accessible.List
                Accessible.name: "Explored rooms"

                delegate: Item {
                    required property string accessibleName
                    width: ListView.view.width
                    height: 28
                    Accessible.role: Accessible.ListItem
                    Accessible.name: accessibleName
                }
            }

            LocationMapCanvas {
                id: canvas
                objectName: "mapCanvas"
                anchors.fill: parent
                map: map
                fillColor: Theme.background
            }

            MouseArea {
                id: pointer
                objectName: "mapPointer"
                anchors.fill: parent
                cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                property point last

                onPressed: mouse => {
                    last = Qt.point(mouse.x, mouse.y)
                    mapArea.forceActiveFocus()
                }
                onPositionChanged: mouse => {
                    canvas.panBy(mouse.x - last.x, mouse.y - last.y)
                    last = Qt.point(mouse.x, mouse.y)
                }
                onWheel: wheel => {
                    const steps = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.pixelDelta.y * 2
                    canvas.zoomBy(Math.pow(1.1, steps / 120), Qt.point(wheel.x, wheel.y))
                }
            }

            Keys.onPressed: event => {
                const centre = Qt.point(mapArea.width / 2, mapArea.height / 2)
                switch (event.key) {
                case Qt.Key_Left: canvas.panBy(40, 0); break
                case Qt.Key_Right: canvas.panBy(-40, 0); break
                case Qt.Key_Up: canvas.panBy(0, 40); break
                case Qt.Key_Down: canvas.panBy(0, -40); break
                case Qt.Key_Plus:
                case Qt.Key_Equal: canvas.zoomBy(1.25, centre); break
                case Qt.Key_Minus: canvas.zoomBy(0.8, centre); break
                default: return
                }
                event.accepted = true
            }
        }

        // Legend: four entries spread evenly across.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 14
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 0

            Item { Layout.fillWidth: true }
            LegendItem { colour: Theme.gold; label: "Current Location"; isCurrent: true }
            Item { Layout.fillWidth: true }
            LegendItem { colour: root.slate; label: "Explored Chamber" }
            Item { Layout.fillWidth: true }
            LegendItem { colour: Theme.white(0.38); label: "Two-Way Path" }
            Item { Layout.fillWidth: true }
            LegendItem { colour: Theme.gold; label: "One-Way Passage"; isArrow: true }
            Item { Layout.fillWidth: true }
        }
    }

    // One legend entry: a symbol, a 6-unit gap and the label.
    component LegendItem: Row {
        id: entry
        required property color colour
        required property string label
        property bool isArrow: false
        property bool isCurrent: false
        spacing: 6

        Accessible.role: Accessible.StaticText
        Accessible.name: label

        Item {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter

            // A disc with a soft glow of its colour.
            Rectangle {
                visible: entry.isCurrent
                anchors.centerIn: parent
                width: 20
                height: 20
                radius: 10
                color: Qt.rgba(entry.colour.r, entry.colour.g, entry.colour.b, 0.25)
            }
            Rectangle {
                visible: entry.isCurrent
                anchors.centerIn: parent
                width: 12
                height: 12
                radius: 6
                color: entry.colour
                border.color: Qt.rgba(entry.colour.r, entry.colour.g, entry.colour.b, 0.8)
            }
            Text {
                visible: !entry.isCurrent && entry.isArrow
                anchors.centerIn: parent
                text: "arrow_right_alt"
                font.family: Theme.iconFont
                font.pixelSize: 14
                color: entry.colour
                Accessible.ignored: true
            }
            Rectangle {
                visible: !entry.isCurrent && !entry.isArrow
                anchors.centerIn: parent
                width: 14
                height: 8
                radius: 2
                color: entry.colour
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: entry.label
            color: Theme.white(0.6)
            font.pixelSize: 11
        }
    }
}
