pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// The text half of the story screen: where the player is, what the current
// node says, and one card for every choice of the node, available or locked.
// It holds no game state: it reads the published state through the bridge and
// hands pressed choices to the controller (a dice check through the dice
// dialog). Keys 1 to 9 press the matching card; the arrow keys move between
// the cards. After every turn the new node's heading takes the keyboard focus,
// so that a screen reader says where the player is now and Return cannot
// press a control left over from the last node.
// Its type follows the reader's text size.
FocusScope {
    id: root
    objectName: "situationChoicesView"
    focus: true

    // True inside an outer scrolling column (the narrow layout): the view is as
    // high as its content and never scrolls by itself. False: it fills the
    // space it is given and scrolls.
    required property bool embedded

    readonly property var choices: GameControllerProvider.allCurrentChoices
    readonly property real margin: 20
    // The dice dialog while one is open.
    property DiceRollDialog diceDialog: null
    // The scrolling column this view sits in when embedded (it keeps the
    // focused control in view); the view's own otherwise.
    property Flickable outerFlickable: null
    readonly property Flickable scroller: embedded ? outerFlickable : flick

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
        diceDialog = DiceRollOpener.open(root.Overlay.overlay, choice, KeyboardFocus.keyboardInUse)
    }

    // Gives the node's heading the focus (unless a sheet or dialog holds it)
    // and shows the top of the node.
    function focusHeading(): void {
        if (!root.visible || !GameControllerProvider.isInGame)
            return
        heading.focus = true
        KeyboardFocus.moveTo(heading)
    }

    // The choice card after or before `card` (by `delta`), if any.
    function stepCards(from: Item, delta: int): void {
        const target = from.nextItemInFocusChain(delta > 0)
        if (target && target.objectName.startsWith("choiceCard") && target.parent === from.parent)
            target.forceActiveFocus(Qt.TabFocusReason)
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

    // A new node is read from its top, starting at its heading.
    Connections {
        target: GameControllerProvider

        function onCurrentNodeIdChanged() {
            flick.contentY = 0
            root.focusHeading()
        }
    }
    // A dice dialog that closes gives the focus back to the node it led to.
    Connections {
        target: DiceRollOpener
        function onDialogClosed() {
            Qt.callLater(root.focusHeading)
        }
    }
    Component.onCompleted: {
        syncCards()
        if (KeyboardFocus.focusIsIdle(root))
            Qt.callLater(root.focusHeading)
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

            // Location header: the node's heading, which takes the focus
            // after every turn; a screen reader reads the node's text with it.
            FocusScope {
                id: heading
                objectName: "locationHeading"
                Layout.fillWidth: true
                implicitHeight: headingRow.implicitHeight
                focus: true
                activeFocusOnTab: true
                Accessible.role: Accessible.Heading
                Accessible.name: GameControllerProvider.locationTitle
                Accessible.description: GameControllerProvider.situationPlainText
                onActiveFocusChanged: if (activeFocus && root.scroller) KeyboardFocus.reveal(root.scroller, heading)

                RowLayout {
                    id: headingRow
                    anchors.fill: parent
                    spacing: 10

                    Label {
                        text: "explore"
                        font.family: Theme.iconFont
                        Accessible.ignored: true
                        font.pixelSize: Theme.scaled(20)
                        color: Theme.gold
                    }
                    Label {
                        objectName: "locationTitle"
                        Layout.fillWidth: true
                        text: GameControllerProvider.locationTitle
                        color: Theme.gold
                        font.family: Theme.uiFont
                        font.pixelSize: Theme.scaled(14)
                        font.bold: true
                        font.letterSpacing: 2
                        // Wraps rather than cuts a long name at a large text size.
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                }
                FocusRing {
                    shown: heading.activeFocus && KeyboardFocus.keyboardInUse
                    offset: 4
                    controlRadius: 4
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
                    font.pixelSize: Theme.scaled(18)
                    color: Theme.white(0.54)
                }
                Label {
                    text: "AVAILABLE ACTIONS"
                    color: Theme.white(0.54)
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.scaled(12)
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
                        id: choiceCard
                        Layout.fillWidth: true
                        onActivated: root.pressChoice(index)
                        onActiveFocusChanged: if (activeFocus && root.scroller) KeyboardFocus.reveal(root.scroller, choiceCard)
                        Keys.onUpPressed: root.stepCards(choiceCard, -1)
                        Keys.onDownPressed: root.stepCards(choiceCard, 1)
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
                    font.pixelSize: Theme.scaled(18)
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
                    onActiveFocusChanged: if (activeFocus && root.scroller) KeyboardFocus.reveal(root.scroller, returnButton)

                    background: Rectangle {
                        implicitHeight: 44
                        radius: 8
                        color: returnButton.down ? Theme.darkGold : Theme.gold
                        FocusRing {
                            shown: returnButton.visualFocus
                            controlRadius: 8
                        }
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
