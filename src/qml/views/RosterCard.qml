pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// One character of the roster: the portrait, the name with the hit points, the
// class line and the ability scores over the background of the campaign the
// character last played. A click, Return, Enter, Space or a screen reader's
// press clicks it (the roster opens the character's sheet).
AbstractButton {
    id: card
    required property var character
    required property int index
    // The campaign the roster is for (a campaign map), or null.
    required property var campaign
    readonly property var info: CharacterScreenRules.rosterCard(character, campaign,
                                                               CampaignListProvider.campaigns)
    readonly property int radius: 16

    objectName: "rosterCard_" + info.name
    height: 148
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: info.name
    Accessible.description: info.classLine
    Accessible.onPressAction: card.clicked()
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    background: Rectangle {
        radius: card.radius
        color: Theme.card
    }

    // Portrait, background and texts, cut to the card's rounded corners;
    // the border is drawn over them.
    Item {
        anchors.fill: parent
        layer.enabled: true
        layer.effect: RoundedMask { radius: card.radius }

        DynamicAssetImage {
            id: portrait
            objectName: "rosterPortrait"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: height
            height: card.height
            path: card.info.portrait
            fit: Image.PreserveAspectCrop
            fallback: Component {
                Rectangle {
                    color: Theme.deepSlate
                    Text {
                        anchors.centerIn: parent
                        text: "person"
                        font.family: Theme.iconFont
                        font.pixelSize: 56
                        color: Theme.gold
                        Accessible.ignored: true
                    }
                }
            }
        }

        Item {
            id: right
            anchors.left: portrait.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom

            DynamicAssetImage {
                id: background
                objectName: "rosterBackground"
                anchors.fill: parent
                path: card.info.background
                fit: Image.PreserveAspectCrop
                fallback: Component { Item {} }
            }
            Rectangle {
                objectName: "rosterGradient"
                anchors.fill: parent
                visible: !background.showingFallback
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(0.13, 0.15, 0.18, 0.96) }
                    GradientStop { position: 1.0; color: Qt.rgba(0.13, 0.15, 0.18, 0.45) }
                }
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "rosterName"
                        Layout.fillWidth: true
                        text: card.info.name
                        color: Theme.gold
                        font.pixelSize: 20
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Rectangle {
                        objectName: "rosterHp"
                        implicitWidth: hpLabel.implicitWidth + 14
                        implicitHeight: hpLabel.implicitHeight + 6
                        Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: implicitWidth
                        Layout.preferredHeight: implicitHeight
                        radius: height / 2
                        color: Qt.rgba(0, 0, 0, 0.4)
                        border.color: Theme.white(0.2)
                        Label {
                            id: hpLabel
                            anchors.centerIn: parent
                            text: card.info.hpText
                            color: Theme.text
                            font.pixelSize: 12
                            font.bold: true
                        }
                    }
                }
                Label {
                    objectName: "rosterClassLine"
                    Layout.fillWidth: true
                    text: card.info.classLine
                    color: Theme.white(0.85)
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item { Layout.fillHeight: true }
                Label {
                    objectName: "rosterStats"
                    Layout.fillWidth: true
                    text: card.info.statsLine
                    color: Theme.white(0.65)
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    Rectangle {
        objectName: "rosterBorder"
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0.83, 0.69, 0.22, card.hovered ? 0.5 : 0.25)
    }
    FocusRing {
        shown: card.visualFocus
        controlRadius: card.radius
    }
}
