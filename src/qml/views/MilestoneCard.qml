pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrune

// One card of the campaign progress sheet: a milestone of the story or a story
// flag, accomplished, pending or a hidden secret, with its title, its text and
// a badge saying which. Title and text wrap inside the card (a word too long for
// a line is broken); the badge keeps its size at the top right.
Rectangle {
    id: card
    required property var modelData
    readonly property bool done: modelData.done
    readonly property bool secret: modelData.secret
    readonly property color green: "#98C379"
    readonly property color cyanAccent: "#18FFFF"

    implicitHeight: cardRow.implicitHeight + 28
    radius: 12
    color: Theme.card
    border.width: 1
    border.color: done ? Qt.rgba(0.83, 0.69, 0.22, 0.5) : Theme.white(0.1)

    Accessible.role: Accessible.ListItem
    Accessible.name: modelData.title + ", " + modelData.badge
    Accessible.description: modelData.text

    RowLayout {
        id: cardRow
        anchors.fill: parent
        anchors.margins: 14
        spacing: 14

        Text {
            objectName: "milestoneIcon"
            Layout.alignment: Qt.AlignTop
            Layout.minimumWidth: implicitWidth
            text: card.done ? "check_circle" : card.secret ? "lock_outline" : "radio_button_unchecked"
            font.family: Theme.iconFont
            font.pixelSize: 24
            color: card.done ? card.green
                 : card.secret ? Qt.rgba(0.83, 0.69, 0.22, 0.6)
                 : Theme.white(0.24)
            Accessible.ignored: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "milestoneTitle"
                Layout.fillWidth: true
                text: card.modelData.title
                wrapMode: Text.Wrap
                color: card.done ? "white" : Theme.white(0.6)
                font.pixelSize: 14
                font.weight: card.done ? Font.Bold : Font.Medium
                font.italic: !card.done && card.secret
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "milestoneText"
                Layout.fillWidth: true
                text: card.modelData.text
                wrapMode: Text.Wrap
                color: Theme.white(card.done ? 0.7 : 0.38)
                font.pixelSize: 12
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Rectangle {
            objectName: "milestoneBadgeBox"
            Layout.alignment: Qt.AlignTop
            Layout.minimumWidth: implicitWidth
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: badge.implicitHeight + 8
            radius: 8
            color: card.done ? Qt.rgba(0.83, 0.69, 0.22, 0.15) : Theme.white(0.05)
            border.width: 1
            border.color: card.done ? Theme.gold : Theme.white(0.1)

            Text {
                id: badge
                objectName: "milestoneBadge"
                anchors.centerIn: parent
                text: card.modelData.badge
                font.pixelSize: 10
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: {
                    switch (card.modelData.badgeKind) {
                    case "completed": return Theme.gold
                    case "required": return Theme.paleGold
                    case "optional": return Qt.rgba(card.cyanAccent.r, card.cyanAccent.g, card.cyanAccent.b, 0.8)
                    default: return Theme.paleBlue
                    }
                }
            }
        }
    }
}
