pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tavrune

// One item of the narrow layout's bottom navigation bar: a click, Return,
// Enter, Space or a screen reader's press opens its sheet; Left and Right
// move to the next item.
AbstractButton {
    id: navItem
    property string label
    property string iconName
    property bool highlighted: false
    property var protagonist
    signal activated()

    objectName: "navigation" + label
    readonly property color tint: highlighted ? Theme.gold : Theme.white(0.54)
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selected: highlighted
    Accessible.onPressAction: navItem.activated()
    onClicked: navItem.activated()
    Keys.onReturnPressed: navItem.activated()
    Keys.onEnterPressed: navItem.activated()
    Keys.onLeftPressed: {
        const before = navItem.nextItemInFocusChain(false)
        if (before && before.objectName.startsWith("navigation"))
            before.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onRightPressed: {
        const after = navItem.nextItemInFocusChain(true)
        if (after && after.objectName.startsWith("navigation"))
            after.forceActiveFocus(Qt.TabFocusReason)
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    background: Item {
        FocusRing {
            shown: navItem.visualFocus
            offset: -4
            controlRadius: 12
        }
    }

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 2
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 34
                height: 34
                Text {
                    anchors.centerIn: parent
                    visible: navItem.iconName.length > 0
                    text: navItem.iconName
                    font.family: Theme.iconFont
                    font.pixelSize: 26
                    color: navItem.tint
                    Accessible.ignored: true
                }
                PortraitRing {
                    anchors.fill: parent
                    visible: navItem.iconName.length === 0
                    protagonist: navItem.protagonist
                    diameter: 34
                    ringColor: navItem.tint
                    fallbackIconSize: 20
                    noPlayerIconSize: 26
                    noPlayerColor: navItem.tint
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: navItem.label
                color: navItem.tint
                font.family: Theme.uiFont
                font.pixelSize: 12
                Accessible.ignored: true
            }
        }
    }
}
