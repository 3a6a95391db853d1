pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tavrune

// The application's bottom sheet (open it with
// ModalSheetHelper.showTavruneModalSheet): at most 720 wide and 0.99 of the
// window high, centred at the bottom, over a dimming barrier. A tap on the
// barrier or on the panel outside any control, a drag down, or Escape closes
// it without a result; the content closes it with one by emitting its own
// `closeSheet(result)` signal, when it declares one.
Popup {
    id: sheet

    // The view shown in the sheet, and the properties it is created with.
    property Component content: null
    property var contentProperties: ({})
    property string accessibleName: "Sheet"
    readonly property Item contentItemInstance: contentHolder.children.length > 0 ? contentHolder.children[0] : null

    // How far the sheet has come up (0 hidden, 1 fully shown) and how far the
    // user has dragged it down; the sheet's place follows both.
    property real reveal: 0
    property real dragOffset: 0
    property var result: undefined

    signal finished(var result)

    // Closes the sheet; the opener receives result.
    function finish(value) {
        result = value
        close()
    }

    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real windowWidth: parent ? parent.width : 0

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(720, windowWidth)
    height: 0.99 * windowHeight
    x: (windowWidth - width) / 2
    y: windowHeight - height * reveal + dragOffset

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    onClosed: {
        finished(result)
        destroy()
    }

    background: Item {}

    contentItem: Item {
        id: panel
        objectName: "sheetPanel"
        Accessible.role: Accessible.Pane
        Accessible.name: sheet.accessibleName

        // Top corners rounded, bottom corners square.
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Theme.sheet
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.height, 20)
            color: Theme.sheet
        }

        // Taps and downward drags on the panel where no control takes them.
        MouseArea {
            id: panelArea
            objectName: "sheetPanelArea"
            anchors.fill: parent
            property real pressY: 0
            property bool dragging: false
            onPressed: mouse => {
                pressY = mouse.y
                dragging = false
            }
            onPositionChanged: mouse => {
                const delta = mouse.y - pressY
                if (Math.abs(delta) > 8) dragging = true
                if (dragging) sheet.dragOffset = Math.max(0, delta)
            }
            onReleased: {
                if (!dragging || sheet.dragOffset > sheet.height * 0.25) {
                    sheet.finish(undefined)
                } else {
                    sheet.dragOffset = 0
                }
                dragging = false
            }
            onCanceled: {
                sheet.dragOffset = 0
                dragging = false
            }
        }

        Rectangle {
            id: handle
            objectName: "sheetDragHandle"
            anchors.top: parent.top
            anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 4
            radius: 2
            color: Theme.white(0.3)
        }

        Item {
            id: contentHolder
            objectName: "sheetContent"
            anchors.top: handle.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    Component.onCompleted: {
        if (!content) return
        const item = content.createObject(contentHolder, contentProperties)
        if (!item) {
            console.error("The sheet's content could not be created:", content.errorString())
            return
        }
        item.anchors.fill = contentHolder
        if (typeof item.closeSheet === "function") {
            item.closeSheet.connect(value => sheet.finish(value))
        }
    }
}
