pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrune

// "Uninstall Campaign": Cancel closes with false, Uninstall with true; a
// tap outside closes it without a value. Only true uninstalls.
Dialog {
    id: uninstallDialog
    objectName: "uninstallDialog"

    // Asked for by Uninstall (the campaign shown when it was opened).
    signal confirmed(var campaign)

    // The page that opened it, and what takes the focus when the control
    // that opened it is gone.
    property Item page: null
    property Item fallbackFocus: null

    property var campaign: null
    // true (Uninstall), false (Cancel), or undefined (a tap outside, Escape).
    property var answer: undefined
    // The control that opened the dialog gets the focus back; after an
    // uninstall it is gone with its card and fallbackFocus takes it.
    property Item opener: null
    property bool openedByKeyboard: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    // Sized when it opens: a width bound to the overlay's loops while the
    // window is first laid out.
    width: 440
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: "Uninstall Campaign"
    Material.background: Theme.topBar
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    onAboutToShow: {
        answer = undefined
        width = Math.min(440, Math.max(240, parent.width - 48))
        // The player's question stays on screen: a resume of the last
        // game still being read gives way to it.
        GameControllerProvider.cancelResume()
    }
    onOpened: {
        if (openedByKeyboard)
            cancelUninstall.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: {
        if (answer === true && campaign)
            confirmed(campaign)
        campaign = null
        Qt.callLater(returnFocus)
    }

    // After the dialog has let go of the focus.
    function returnFocus() {
        const back = opener && opener.visible ? opener : fallbackFocus
        opener = null
        if (back && !KeyboardFocus.popupHasFocus(page))
            back.forceActiveFocus(openedByKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
    }

    function finish(value) {
        answer = value
        close()
    }

    Label {
        objectName: "uninstallQuestion"
        width: parent.width
        text: "Are you sure you want to uninstall \"" + (uninstallDialog.campaign ? uninstallDialog.campaign.title : "")
              + "\"? Downloaded assets will be deleted from device storage."
        color: Theme.text
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: Item {}
        Button {
            id: cancelUninstall
            objectName: "cancelUninstallButton"
            text: "Cancel"
            flat: true
            Material.foreground: Theme.white(0.85)
            Accessible.name: text
            Accessible.onPressAction: cancelUninstall.clicked()
            onClicked: uninstallDialog.finish(false)
            Keys.onReturnPressed: cancelUninstall.clicked()
            Keys.onEnterPressed: cancelUninstall.clicked()
            FocusRing {
                target: cancelUninstall.background
                shown: cancelUninstall.visualFocus
                controlRadius: 2
            }
        }
        Button {
            id: confirmUninstallButton
            objectName: "confirmUninstallButton"
            text: "Uninstall"
            flat: true
            Material.foreground: Theme.danger
            Accessible.name: text
            Accessible.description: uninstallDialog.campaign ? uninstallDialog.campaign.title : ""
            Accessible.onPressAction: confirmUninstallButton.clicked()
            onClicked: uninstallDialog.finish(true)
            Keys.onReturnPressed: confirmUninstallButton.clicked()
            Keys.onEnterPressed: confirmUninstallButton.clicked()
            FocusRing {
                target: confirmUninstallButton.background
                shown: confirmUninstallButton.visualFocus
                controlRadius: 2
            }
        }
    }
}
