pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tavrune

// The icon control of every top bar: grows while the mouse is over it, shrinks
// while it is pressed. A disabled control (enabled: false) keeps its size and
// shows the arrow cursor. `content` replaces the icon (e.g. a portrait).
// Keyboard focus draws the shared focus ring around it. The button is drawn
// here rather than by the style: top bars are in the window's first frame,
// and the style's tool button would load a module of its own for a ripple.
Item {
    id: root

    property string iconName
    property Component content: null
    property string tooltip
    property color color: Theme.gold
    property real size: 24
    property real hoverScale: 1.15

    readonly property bool isHovered: hover.hovered
    readonly property bool isPressed: button.pressed
    // The scale the control is heading for; `scale` animates towards it.
    readonly property real targetScale: !enabled ? 1.0
                                        : isPressed ? 0.95
                                        : isHovered ? hoverScale : 1.0

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    activeFocusOnTab: false
    scale: targetScale

    Behavior on scale {
        enabled: !Theme.reducedMotion
        NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
    }

    HoverHandler {
        id: hover
        objectName: "growIconButtonHover"
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    AbstractButton {
        id: button
        objectName: root.objectName.length > 0 ? root.objectName + "Button" : ""
        anchors.fill: parent
        padding: 8
        implicitWidth: root.size + 16
        implicitHeight: root.size + 16
        focusPolicy: Qt.StrongFocus

        Accessible.role: Accessible.Button
        Accessible.name: root.tooltip
        Accessible.onPressAction: button.clicked()

        ToolTip.visible: root.tooltip.length > 0 && root.isHovered
        ToolTip.text: root.tooltip
        ToolTip.delay: 500

        onClicked: root.clicked()
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()

        contentItem: ComponentHost {
            fill: false
            component: root.content !== null ? root.content : iconFace
        }

        // A round gold patch while pressed or focused from the keyboard; no
        // hover highlight.
        background: Rectangle {
            objectName: "growIconButtonPatch"
            implicitWidth: root.size + 16
            implicitHeight: root.size + 16
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: Math.min(parent.width, parent.height)
            height: width
            radius: width / 2
            color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, button.down ? 0.3 : 0.2)
            opacity: button.down || button.visualFocus ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                enabled: !Theme.reducedMotion
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }

        FocusRing {
            target: button.background
            shown: button.visualFocus
            offset: 1
            controlRadius: button.background ? button.background.width / 2 : 0
        }
    }

    Component {
        id: iconFace
        Text {
            text: root.iconName
            font.family: Theme.iconFont
            font.pixelSize: root.size
            color: root.color
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }
    }
}
