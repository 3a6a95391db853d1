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

            QuestSummaryCard {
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
}
