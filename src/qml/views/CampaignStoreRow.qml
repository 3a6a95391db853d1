pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrune

// One campaign of the store's catalogue: its cover, title, byline and a two
// line description beside the "Install" button ("Installing...",
// "Installed"), or above it in a narrow row; while it downloads, a progress
// bar, how much has arrived and a "Cancel" button. The title and byline are cut
// with an ellipsis, so that a long one never pushes the button out of the row.
Rectangle {
    id: row

    // Whether any installation runs (the "Install" buttons wait for it).
    property bool installing: false
    // The download's share arrived (below 0 while its size is unknown) and
    // how much has arrived, shown while this row's campaign installs.
    property real progressFraction: -1
    property string progressText: ""

    // "Install" and "Cancel" pressed.
    signal installRequested()
    signal cancelRequested()

    required property int index
    required property string key
    required property string title
    required property string byline
    required property string description
    required property string coverUrl
    required property bool installedAndCurrent
    required property bool busy

    objectName: "storeRow_" + key
    implicitHeight: rowContent.implicitHeight + 24
    color: Theme.storeRow
    border.color: Theme.storeRowBorder
    radius: 10

    // A narrow row puts its button under the texts, so that they keep room.
    readonly property bool narrow: width < 480

    Accessible.role: Accessible.ListItem
    Accessible.name: title

    ColumnLayout {
        id: rowContent
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        GridLayout {
            Layout.fillWidth: true
            columnSpacing: 12
            rowSpacing: 8

            DynamicAssetImage {
                objectName: "storeCover"
                Layout.row: 0
                Layout.column: 0
                visible: row.coverUrl !== ""
                path: row.coverUrl
                Layout.preferredWidth: 64
                Layout.minimumWidth: 64
                Layout.preferredHeight: 64
                Layout.alignment: Qt.AlignTop
                layer.enabled: true
                layer.effect: RoundedMask { radius: 8 }
            }

            ColumnLayout {
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                spacing: 4

                Label {
                    objectName: "storeTitle"
                    Layout.fillWidth: true
                    text: row.title
                    color: Theme.text
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "storeByline"
                    Layout.fillWidth: true
                    text: row.byline
                    color: Theme.gold
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "storeDescription"
                    Layout.fillWidth: true
                    text: row.description
                    color: Theme.white(0.7)
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            Button {
                id: action
                objectName: "storeButton_" + row.key
                Layout.row: row.narrow ? 1 : 0
                Layout.column: row.narrow ? 1 : 2
                Layout.alignment: row.narrow ? Qt.AlignRight : Qt.AlignVCenter
                Layout.minimumWidth: implicitWidth
                text: row.installedAndCurrent ? "Installed"
                      : row.busy ? "Installing..." : "Install"
                enabled: !row.installedAndCurrent && !row.installing
                flat: row.installedAndCurrent
                opacity: row.installedAndCurrent ? 0.6 : 1
                Material.background: row.installedAndCurrent ? "transparent" : Theme.gold
                Material.foreground: Theme.textOnGold
                Accessible.name: text
                Accessible.description: row.title
                Accessible.onPressAction: {
                    if (action.enabled)
                        action.clicked()
                }
                onClicked: row.installRequested()
                Keys.onReturnPressed: action.clicked()
                Keys.onEnterPressed: action.clicked()
                FocusRing {
                    target: action.background
                    shown: action.visualFocus
                    controlRadius: 2
                }

                contentItem: RowLayout {
                    spacing: 6
                    BusyIndicator {
                        visible: row.busy
                        running: row.busy
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        padding: 0
                        Material.accent: Theme.textOnGold
                    }
                    Text {
                        visible: !row.busy
                        text: row.installedAndCurrent ? "check_circle" : "download"
                        font.family: Theme.iconFont
                        font.pixelSize: 18
                        color: row.installedAndCurrent ? Theme.installed : Theme.textOnGold
                        Accessible.ignored: true
                    }
                    Text {
                        text: action.text
                        font.family: Theme.uiFont
                        font.pixelSize: 14
                        font.bold: true
                        color: row.installedAndCurrent ? Theme.white(0.7) : Theme.textOnGold
                    }
                }
            }
        }

        // Download of the campaign being installed: how much has
        // arrived (a moving bar while the size is unknown), and
        // a way to stop before anything is written.
        RowLayout {
            objectName: "installProgressRow"
            visible: row.busy
            Layout.fillWidth: true
            spacing: 12

            ProgressBar {
                objectName: "installProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                indeterminate: row.progressFraction < 0
                value: Math.max(0, row.progressFraction)
                Material.accent: Theme.gold
                Accessible.name: "Download of " + row.title
            }
            Label {
                objectName: "installProgressText"
                text: row.progressText
                color: Theme.white(0.7)
                font.pixelSize: 12
            }
            Button {
                id: cancelButton
                objectName: "cancelInstallButton"
                text: "Cancel"
                flat: true
                Material.foreground: Theme.gold
                Accessible.name: text
                Accessible.description: row.title
                Accessible.onPressAction: cancelButton.clicked()
                onClicked: row.cancelRequested()
                Keys.onReturnPressed: cancelButton.clicked()
                Keys.onEnterPressed: cancelButton.clicked()
                FocusRing {
                    target: cancelButton.background
                    shown: cancelButton.visualFocus
                    controlRadius: 2
                }
            }
        }
    }
}
