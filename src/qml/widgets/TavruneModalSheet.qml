pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tavrune

// The application's bottom sheet (open it with
// ModalSheetHelper.showTavruneModalSheet): at most 720 wide and 0.99 of the
// window high, centred at the bottom, over a dimming barrier. A tap on the
// barrier or on the panel outside any control, a drag down, Escape or the
// drag handle (a "Close" control for the keyboard and screen readers) closes
// it without a result; the content closes it with one by emitting its own
// `closeSheet(result)` signal, when it declares one.
// Screen readers hear it as a dialog named `accessibleName`. Keyboard focus
// goes into it when it opens (to the content's `initialFocus` item when it
// has one) and back to the control that had it before, when it closes.
Dialog {
    id: sheet

    // The view shown in the sheet, and the properties it is created with.
    property Component content: null
    property var contentProperties: ({})
    property string accessibleName: "Sheet"
    readonly property Item contentItemInstance: contentHolder.children.length > 0 ? contentHolder.children[0] : null

    // The control that had the keyboard focus when the sheet was made, and
    // whether it had it from the keyboard; it gets it back on closing.
    property Item opener: null
    property bool openedByKeyboard: false

    // How far the sheet has come up (0 hidden, 1 fully shown) and how far the
    // user has dragged it down; the sheet's place follows both.
    property real reveal: 0
    property real dragOffset: 0
    // The value the sheet closes with (undefined when dismissed).
    property var closeValue: undefined

    signal finished(var result)

    // Closes the sheet; the opener receives value.
    function finish(value) {
        closeValue = value
        close()
    }

    // The content's first control, or the drag handle when it has none.
    function firstFocusItem() {
        const shown = contentItemInstance
        if (shown && shown.initialFocus && shown.initialFocus.visible && shown.initialFocus.enabled)
            return shown.initialFocus
        const next = handle.nextItemInFocusChain(true)
        let inside = false
        for (let at = next; at; at = at.parent) {
            if (at === contentHolder) {
                inside = true
                break
            }
        }
        return inside ? next : handle
    }

    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real windowWidth: parent ? parent.width : 0

    parent: Overlay.overlay
    title: accessibleName
    header: null
    footer: null
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The style's dialog spacing does not apply to a sheet.
    padding: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    width: Math.min(720, windowWidth)
    height: 0.99 * windowHeight
    x: (windowWidth - width) / 2
    y: windowHeight - height * reveal + dragOffset

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    // The sheet slides up and down; with reduced motion it is in place at once.
    property Transition slideIn: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    property Transition slideOut: Transition {
        NumberAnimation { property: "reveal"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }
    enter: Theme.reducedMotion ? null : slideIn
    exit: Theme.reducedMotion ? null : slideOut

    onAboutToShow: {
        if (Theme.reducedMotion)
            reveal = 1
    }

    onOpened: {
        const first = firstFocusItem()
        if (first && (openedByKeyboard || !sheet.activeFocus))
            first.forceActiveFocus(openedByKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
    }
    onClosed: {
        const back = opener
        const keyboard = openedByKeyboard
        finished(closeValue)
        // Once the sheet has let go of the focus. The opener may be gone by
        // then (a page closed behind the sheet) or hidden.
        Qt.callLater(() => {
            if (back && back.visible && back.enabled && !KeyboardFocus.popupHasFocus(back))
                back.forceActiveFocus(keyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
        })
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

        // The drag handle, which also closes the sheet when pressed.
        AbstractButton {
            id: handle
            objectName: "sheetDragHandle"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 20
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Close"
            Accessible.description: sheet.accessibleName
            Accessible.onPressAction: sheet.finish(undefined)
            onClicked: sheet.finish(undefined)
            Keys.onReturnPressed: sheet.finish(undefined)
            Keys.onEnterPressed: sheet.finish(undefined)

            background: Item {
                Rectangle {
                    anchors.top: parent.top
                    anchors.topMargin: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 4
                    radius: 2
                    color: handle.visualFocus ? Theme.focusRing : Theme.white(0.3)
                }
                FocusRing {
                    shown: handle.visualFocus
                    offset: -2
                    controlRadius: 10
                }
            }
        }

        Item {
            id: contentHolder
            objectName: "sheetContent"
            anchors.top: parent.top
            anchors.topMargin: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    Component.onCompleted: {
        const window = sheet.parent ? sheet.parent.Window.window : null
        const focused = window ? window.activeFocusItem : null
        if (focused && focused !== window.contentItem) {
            opener = focused
            openedByKeyboard = focused.visualFocus === true || KeyboardFocus.keyboardInUse
        }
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
