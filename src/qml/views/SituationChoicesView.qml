pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// The text half of the story screen: where the player is, what the current
// node says, and one card for every choice of the node, available or locked.
// It holds no game state: it reads the published state through the bridge and
// hands pressed choices to the controller (a dice check through the dice
// dialog). Keys 1 to 9 press the matching card.
FocusScope {
    id: root

    // True inside an outer scrolling column (the narrow layout): the view is as
    // high as its content and never scrolls by itself. False: it fills the
    // space it is given and scrolls.
    required property bool embedded

    readonly property var choices: GameControllerProvider.allCurrentChoices
    readonly property real margin: 20
    // The dice dialog while one is open.
    property DiceRollDialog diceDialog: null

    implicitWidth: 480
    implicitHeight: content.implicitHeight + 2 * margin

    // Presses the choice at `index` of the node's choices: a locked choice
    // does nothing; a dice check with roll details opens the dice dialog;
    // any other choice goes to the controller directly. The bridge plays the
    // choice at that position of the node it holds now: this copy of the list
    // is kept across turns whose choices look the same.
    function pressChoice(index: int) {
        if (index < 0 || index >= choices.length)
            return
        const choice = choices[index]
        if (!choice.available)
            return
        if (choice.type === "roll" && choice.rollDetails)
            openDiceDialog(choice)
        else
            GameControllerProvider.makeChoice(choice.index)
    }

    function openDiceDialog(choice) {
        diceDialog = DiceRollOpener.open(root.Overlay.overlay, choice)
    }

    // The cards as rows that are updated in place, so that a turn changes the
    // texts of the cards already there instead of building new ones.
    ListModel {
        id: cards
    }

    function syncCards() {
        const list = choices
        for (let i = 0; i < list.length; ++i) {
            const choice = list[i]
            const row = {
                choiceText: choice.text,
                isRoll: choice.type === "roll",
                available: choice.available === true,
                caption: choice.checkCaption,
                lockLine: choice.available ? "" : choice.lockText
            }
            if (i < cards.count)
                cards.set(i, row)
            else
                cards.append(row)
        }
        if (cards.count > list.length)
            cards.remove(list.length, cards.count - list.length)
    }

    onChoicesChanged: syncCards()
    Component.onCompleted: syncCards()

    // A new node is read from its top.
    Connections {
        target: GameControllerProvider

        function onCurrentNodeIdChanged() {
            flick.contentY = 0
        }
    }

    Instantiator {
        model: 9
        delegate: Shortcut {
            required property int index
            sequence: String(index + 1)
            enabled: root.visible
            onActivated: root.pressChoice(index)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Flickable {
        id: flick
        objectName: "situationFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.implicitHeight
        interactive: !root.embedded
        clip: !root.embedded
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: root.embedded ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: content
            x: root.margin
            y: root.margin
            width: flick.width - 2 * root.margin
            spacing: 0

            // Location header.
            RowLayout {
                spacing: 10
                Layout.fillWidth: true

                Label {
                    text: "explore"
                    font.family: Theme.iconFont
                    Accessible.ignored: true
                    font.pixelSize: 20
                    color: Theme.gold
                }
                Label {
                    objectName: "locationTitle"
                    Layout.fillWidth: true
                    text: GameControllerProvider.locationTitle
                    color: Theme.gold
                    font.family: Theme.uiFont
                    font.pixelSize: 14
                    font.bold: true
                    font.letterSpacing: 2
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.bottomMargin: 18
                implicitHeight: 1
                color: Theme.white(0.12)
            }

            SituationText {
                Layout.fillWidth: true
            }

            // Section header.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 28
                Layout.bottomMargin: 14
                spacing: 8

                Label {
                    text: "call_split"
                    font.family: Theme.iconFont
                    Accessible.ignored: true
                    font.pixelSize: 18
                    color: Theme.white(0.54)
                }
                Label {
                    text: "AVAILABLE ACTIONS"
                    color: Theme.white(0.54)
                    font.family: Theme.uiFont
                    font.pixelSize: 12
                    font.bold: true
                    font.letterSpacing: 1.5
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                // Takes no room when the node has no choices.
                visible: cards.count > 0

                Repeater {
                    model: cards

                    ChoiceCard {
                        Layout.fillWidth: true
                        onActivated: root.pressChoice(index)
                    }
                }
            }

            // A node without choices (the end of a story) says so and offers
            // the way back to the library, instead of an empty list.
            ColumnLayout {
                objectName: "storyEnd"
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 16
                visible: cards.count === 0 && GameControllerProvider.isInGame

                Label {
                    Layout.fillWidth: true
                    text: "The story ends here."
                    color: Theme.white(0.7)
                    font.family: Theme.storyFont
                    font.italic: true
                    font.pixelSize: 18
                    wrapMode: Text.WordWrap
                }
                Button {
                    id: returnButton
                    objectName: "returnToLibrary"
                    text: "Return to Campaign Library"
                    font.family: Theme.uiFont
                    font.bold: true
                    font.capitalization: Font.MixedCase
                    flat: true
                    leftPadding: 20
                    rightPadding: 20
                    Accessible.name: text
                    Accessible.onPressAction: returnButton.clicked()
                    onClicked: GameControllerProvider.exitToMenu()
                    Keys.onReturnPressed: returnButton.clicked()
                    Keys.onEnterPressed: returnButton.clicked()

                    background: Rectangle {
                        implicitHeight: 44
                        radius: 8
                        color: returnButton.down ? Theme.darkGold : Theme.gold
                        border.width: returnButton.visualFocus ? 2 : 0
                        border.color: Theme.paleGold
                    }
                    contentItem: Text {
                        text: returnButton.text
                        font: returnButton.font
                        color: Theme.textOnGold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
