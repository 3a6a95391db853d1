pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrune

// The campaign progress sheet: a summary card (campaign, chapter bar, share
// of required milestones achieved) and one card per milestone of the story
// and per story flag, accomplished, pending or a hidden secret. It reads the
// game state from GameControllerProvider, takes no inputs and changes nothing.
Item {
    id: root
    objectName: "questMapView"

    Accessible.role: Accessible.Pane
    Accessible.name: "Campaign progress"

    QuestProgressModel {
        id: questProgress
        objectName: "progressModel"
        provider: GameControllerProvider
    }

    // One scrolling column: the summary, the heading and the cards.
    Flickable {
        id: scroller
        objectName: "questScroller"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: scroller.width
            spacing: 10

            SummaryCard {
                width: parent.width
                progress: questProgress
            }

            Text {
                topPadding: 8
                bottomPadding: 2
                text: "CHAPTER MILESTONES"
                color: Theme.white(0.6)
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Column {
                width: parent.width
                spacing: 10
                Accessible.role: Accessible.List
                Accessible.name: "Chapter milestones"

                Repeater {
                    id: cards
                    objectName: "milestoneCards"
                    model: questProgress.cards
                    delegate: MilestoneCard { width: column.width }
                }
            }
        }
    }

    component SummaryCard: Rectangle {
        required property QuestProgressModel progress

        implicitHeight: summary.implicitHeight + 32
        radius: 14
        color: Theme.background
        border.color: Qt.rgba(0.83, 0.69, 0.22, 0.35)
        border.width: 1

        ColumnLayout {
            id: summary
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "campaignTitle"
                    Layout.fillWidth: true
                    text: progress.campaignTitle
                    color: Theme.gold
                    font.pixelSize: 15
                    font.bold: true
                    font.letterSpacing: 1.2
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "chapterLabel"
                    text: progress.chapterLabel
                    color: Theme.white(0.7)
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Text {
                text: "CAMPAIGN PROGRESS"
                color: Theme.white(0.38)
                font.pixelSize: 10
                font.letterSpacing: 1.2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // Twelve chapters: behind in gold, the current one ringed, the rest faint.
            Row {
                id: chapterBar
                objectName: "chapterBar"
                Layout.fillWidth: true
                spacing: 4
                Accessible.role: Accessible.StaticText
                Accessible.name: progress.chapterLabel

                Repeater {
                    model: progress.segments
                    delegate: Rectangle {
                        required property string modelData
                        width: (chapterBar.width - 11 * chapterBar.spacing) / 12
                        height: 6
                        radius: 3
                        color: modelData === "behind" ? Theme.gold
                             : modelData === "current" ? Qt.rgba(0.83, 0.69, 0.22, 0.85)
                             : Theme.white(0.12)
                        border.width: modelData === "current" ? 0.8 : 0
                        border.color: Theme.white(0.7)
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.white(0.1)
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Text {
                    objectName: "chapterTitle"
                    Layout.fillWidth: true
                    text: progress.chapterTitle
                    color: Theme.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "requiredText"
                    text: progress.requiredText
                    color: progress.allRequiredDone ? Theme.gold : Theme.white(0.6)
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Rectangle {
                objectName: "requiredBar"
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 4
                color: Theme.white(0.1)

                Rectangle {
                    objectName: "requiredBarFill"
                    width: parent.width * Math.min(1, progress.share)
                    height: parent.height
                    radius: 4
                    color: Theme.gold
                }
            }
        }
    }

    component MilestoneCard: Rectangle {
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
                text: card.done ? "check_circle" : card.secret ? "lock_outline" : "radio_button_unchecked"
                font.family: Theme.iconFont
                font.pixelSize: 24
                color: card.done ? card.green
                     : card.secret ? Qt.rgba(0.83, 0.69, 0.22, 0.6)
                     : Theme.white(0.24)
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "milestoneTitle"
                    Layout.fillWidth: true
                    text: card.modelData.title
                    wrapMode: Text.WordWrap
                    color: card.done ? "white" : Theme.white(0.6)
                    font.pixelSize: 14
                    font.weight: card.done ? Font.Bold : Font.Medium
                    font.italic: !card.done && card.secret
                }
                Text {
                    objectName: "milestoneText"
                    Layout.fillWidth: true
                    text: card.modelData.text
                    wrapMode: Text.WordWrap
                    color: Theme.white(card.done ? 0.7 : 0.38)
                    font.pixelSize: 12
                }
            }

            Rectangle {
                Layout.alignment: Qt.AlignTop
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
}
