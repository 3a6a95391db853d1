pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrune

// The campaign store, shown in the application's bottom sheet: the campaign
// server's catalogue with a button per campaign ("Install", "Installing...",
// "Installed"), the server chip that switches between the production and the
// development server, and, in the background, the silent re-installation of
// installed campaigns whose version differs from the server's. A successful
// installation closes the sheet with true, which tells the library to reload.
Item {
    id: root
    objectName: "campaignStoreModal"

    // Closes the sheet with a result (true after a successful installation).
    signal closeSheet(var result)

    // The store's state (exposed for tests): catalogue rows, installation, progress.
    readonly property CampaignStoreSession session: session

    implicitHeight: 600

    CampaignStoreSession {
        id: session
        server: CampaignServerProvider
        onInstallSucceeded: root.closeSheet(true)
        onInstallFailed: error => message.show("Error: " + error, 4000)
    }

    Component.onCompleted: session.refresh()

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 12

            Text {
                text: "shopping_bag"
                font.family: Theme.iconFont
                font.pixelSize: 26
                color: Theme.gold
                Accessible.ignored: true
            }

            Label {
                Layout.fillWidth: true
                text: "CAMPAIGN STORE"
                color: Theme.gold
                font.pixelSize: 18
                font.bold: true
                font.letterSpacing: 2
                elide: Text.ElideRight
            }

            // The server in use; pressing it switches to the other one for the whole run.
            AbstractButton {
                id: chip
                objectName: "serverChip"
                // Blue for the production server, slate for the development one.
                readonly property color color: CampaignServerProvider.useProduction ? Theme.productionServer
                                                                                    : Theme.developmentServer
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                implicitWidth: chipLabel.implicitWidth + 16
                implicitHeight: chipLabel.implicitHeight + 8

                Accessible.role: Accessible.Button
                Accessible.name: CampaignServerProvider.addressLabel
                Accessible.description: CampaignServerProvider.useProduction
                                        ? "Production campaign server" : "Development campaign server"
                Accessible.onPressAction: chip.clicked()
                Keys.onReturnPressed: chip.clicked()
                Keys.onEnterPressed: chip.clicked()
                onClicked: session.toggleServer()

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }

                background: Rectangle {
                    radius: 4
                    color: chip.down ? Qt.darker(chip.color, 1.2)
                         : chip.hovered ? Qt.lighter(chip.color, 1.15) : chip.color
                }
                contentItem: Text {
                    id: chipLabel
                    text: CampaignServerProvider.addressLabel
                    color: "white"
                    font.pixelSize: 10
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.ignored: true
                }
                FocusRing {
                    shown: chip.visualFocus
                    offset: 2
                    controlRadius: 4
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "catalogProgress"
                anchors.centerIn: parent
                running: session.catalogLoading
                visible: running
                Material.accent: Theme.gold
            }

            ColumnLayout {
                objectName: "emptyCatalog"
                anchors.centerIn: parent
                width: Math.min(parent.width, 480)
                visible: !session.catalogLoading && session.count === 0
                spacing: 12

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "cloud_off"
                    font.family: Theme.iconFont
                    font.pixelSize: 56
                    color: Theme.white(0.38)
                    Accessible.ignored: true
                }

                Label {
                    objectName: "emptyCatalogNotice"
                    Layout.fillWidth: true
                    text: session.catalogError !== "" ? session.catalogError
                                                      : "No campaigns found at " + CampaignServerProvider.baseUrl
                    color: Theme.white(0.7)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                Button {
                    id: retryButton
                    objectName: "retryButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Retry"
                    flat: true
                    Material.foreground: Theme.gold
                    Accessible.name: text
                    Accessible.onPressAction: retryButton.clicked()
                    onClicked: session.retry()
                    Keys.onReturnPressed: retryButton.clicked()
                    Keys.onEnterPressed: retryButton.clicked()
                    FocusRing {
                        target: retryButton.background
                        shown: retryButton.visualFocus
                        controlRadius: 2
                    }
                    contentItem: IconLabel {
                        iconName: "refresh"
                        label: retryButton.text
                        color: Theme.gold
                    }
                }
            }

            ListView {
                id: catalog
                objectName: "catalogList"
                anchors.fill: parent
                visible: !session.catalogLoading && session.count > 0
                clip: true
                spacing: 12
                model: session
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: "Campaign catalogue"
                ScrollBar.vertical: ScrollBar {}

                delegate: CampaignStoreRow {
                    width: catalog.width
                    installing: session.installing
                    progressFraction: session.progressFraction
                    progressText: session.progressText
                    onInstallRequested: session.install(index)
                    onCancelRequested: session.cancelInstall()
                }
            }
        }
    }

    // Messages about this sheet's work, at the bottom of the screen above the sheet.
    MessageBar {
        id: message
        objectName: "storeMessage"
    }

    // An icon from the icon font beside a label.
    component IconLabel: RowLayout {
        property string iconName
        property string label
        property color color: Theme.gold
        spacing: 6
        Text {
            text: parent.iconName
            font.family: Theme.iconFont
            font.pixelSize: 18
            color: parent.color
            Accessible.ignored: true
        }
        Text {
            text: parent.label
            font.family: Theme.uiFont
            font.pixelSize: 14
            font.bold: true
            color: parent.color
        }
    }
}
