pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrune

// The summary at the top of the campaign progress sheet: the campaign's title
// and chapter, the bar of its twelve chapters, and the current chapter's title
// with the share of its required milestones achieved. Long titles are cut with
// an ellipsis; the chapter label and the count stay whole.
Rectangle {
    id: card

    // The progress of the game on screen.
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
                text: card.progress.campaignTitle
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
                Layout.minimumWidth: implicitWidth
                text: card.progress.chapterLabel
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
            Accessible.name: card.progress.chapterLabel

            Repeater {
                model: card.progress.segments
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
                text: card.progress.chapterTitle
                color: Theme.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "requiredText"
                Layout.minimumWidth: implicitWidth
                text: card.progress.requiredText
                color: card.progress.allRequiredDone ? Theme.gold : Theme.white(0.6)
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
                width: parent.width * Math.min(1, card.progress.share)
                height: parent.height
                radius: 4
                color: Theme.gold
            }
        }
    }
}
