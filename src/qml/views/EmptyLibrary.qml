pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrune

// An empty library's invitation to the store. A file of its own, read only
// while the library is empty: a library with cards never loads it, nor the
// style's button (and the module that button needs) before its first frame.
ColumnLayout {
    id: empty
    objectName: "emptyLibrary"

    // The library page: the button takes the focus when nothing there holds it.
    required property Item page

    signal storeRequested()

    spacing: 16
    Component.onCompleted: {
        openStoreButton.focus = true
        if (KeyboardFocus.focusIsIdle(empty.page))
            KeyboardFocus.moveTo(openStoreButton)
    }

    Text {
        Layout.alignment: Qt.AlignHCenter
        text: "bookmark"
        font.family: Theme.iconFont
        font.pixelSize: 72
        color: Theme.white(0.24)
        Accessible.ignored: true
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: "No campaigns installed."
        color: Theme.white(0.7)
        font.pixelSize: 16
    }
    Button {
        id: openStoreButton
        objectName: "openStoreButton"
        Layout.alignment: Qt.AlignHCenter
        text: "Open Campaign Store"
        Material.background: Theme.gold
        Accessible.name: text
        Accessible.onPressAction: openStoreButton.clicked()
        onClicked: empty.storeRequested()
        Keys.onReturnPressed: openStoreButton.clicked()
        Keys.onEnterPressed: openStoreButton.clicked()
        FocusRing {
            target: openStoreButton.background
            shown: openStoreButton.visualFocus
            controlRadius: 2
        }
        contentItem: RowLayout {
            spacing: 8
            Text {
                text: "storefront"
                font.family: Theme.iconFont
                font.pixelSize: 20
                color: Theme.textOnGold
                Accessible.ignored: true
            }
            Text {
                text: openStoreButton.text
                font.family: Theme.uiFont
                font.pixelSize: 14
                font.bold: true
                color: Theme.textOnGold
            }
        }
    }
}
