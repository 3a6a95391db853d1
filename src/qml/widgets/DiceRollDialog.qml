pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// The modal dialog of a dice check. On opening it spins the die, waits
// 700 ms, then runs performRoll (by default the game controller plays the
// choice) and shows the natural roll, the formula and the verdict until
// "Continue Story" closes it; `finished(outcome)` hands the outcome to the
// opener. With reduced motion the die does not spin and the roll is made at
// once; the outcome still waits for "Continue Story". A tap outside does
// nothing. When the roll yields no outcome or
// fails, the die stops, one line says what happened and "Continue Story"
// still closes the dialog, so the player is never trapped. Screen readers
// hear it as the dialog "Skill check".
Dialog {
    id: dialog

    // The roll choice (a choice map with rollDetails and its index).
    required property var choice
    // Plays the choice at the choice's position in the current node; returns a
    // roll outcome map, or nothing. May throw.
    property var performRoll: function() {
        const outcome = GameControllerProvider.makeChoice(dialog.choice.index)
        if (!outcome && GameControllerProvider.lastError.length > 0)
            throw new Error(GameControllerProvider.lastError)
        return outcome
    }

    // How long the die spins before the roll is made.
    property int rollDelay: 700
    // The player plays by keyboard: "Continue Story" shows the focus ring.
    property bool keyboard: false
    property bool rolling: false
    property var outcome: null
    // What went wrong when the roll gave no outcome ("" otherwise).
    property string problem: ""
    readonly property bool settled: !rolling && (outcome !== null || problem.length > 0)

    readonly property var roll: choice && choice.rollDetails ? choice.rollDetails : ({ checkTitle: "", dc: 0 })
    // "DEX (DC 12)", upper-cased by the core as the card's caption is.
    readonly property string checkText: roll.checkTitle
    readonly property string formulaText: outcome === null ? ""
        : "Formula: " + outcome.naturalRoll + " (d20) + " + outcome.modifier + " (Attr) + "
          + outcome.skillBonus + " (Skill) = " + outcome.total
    readonly property string verdictText: outcome === null ? ""
        : (outcome.success ? "SUCCESS! (Target >= " : "FAILURE (Target >= ") + roll.dc + ")"

    signal finished(var outcome)

    function executeRoll() {
        rolling = true
        if (!Theme.reducedMotion)
            spin.start()
        delay.start()
    }

    function completeRoll() {
        let result = null
        try {
            const value = performRoll()
            result = value === undefined || value === null ? null : value
            if (result === null)
                problem = "No roll was made: the story moved on without a check."
        } catch (error) {
            problem = "The roll could not be made: " + (error && error.message ? error.message : String(error))
        }
        spin.stop()
        die.rotation = 0
        outcome = result
        rolling = false
        if (continueButton.visible)
            continueButton.forceActiveFocus(keyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    function continueStory() {
        if (!settled)
            return
        close()
    }

    objectName: "diceRollDialog"
    title: "Skill check"
    header: null
    footer: null
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(360, parent ? parent.width - 48 : 360)
    padding: 24
    topPadding: 24

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    // The style's zoom and fade in and out; none with reduced motion.
    property Transition growIn: Transition {
        NumberAnimation { property: "scale"; from: 0.9; to: 1.0; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutCubic; duration: 150 }
    }
    property Transition shrinkOut: Transition {
        NumberAnimation { property: "scale"; from: 1.0; to: 0.9; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.OutCubic; duration: 150 }
    }
    enter: Theme.reducedMotion ? null : growIn
    exit: Theme.reducedMotion ? null : shrinkOut

    // The first frame already shows the rolling die.
    onAboutToShow: executeRoll()
    onClosed: finished(outcome)

    // Escape acts as "Continue Story" once the roll is over.
    Shortcut {
        sequence: "Escape"
        enabled: dialog.opened && dialog.settled
        onActivated: dialog.continueStory()
    }

    Timer {
        id: delay
        interval: Theme.reducedMotion ? 0 : dialog.rollDelay
        onTriggered: dialog.completeRoll()
    }

    background: Rectangle {
        color: Theme.dialog
        radius: 16
        border.color: Theme.gold
        border.width: 1.5
    }

    contentItem: ColumnLayout {
        spacing: 12
        Accessible.role: Accessible.Pane
        Accessible.name: "Skill check"

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "SKILL CHECK"
            color: Theme.gold
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 1.5
        }

        Label {
            objectName: "diceCheckLabel"
            Layout.alignment: Qt.AlignHCenter
            text: dialog.checkText
            color: Theme.text
            font.pixelSize: 18
            font.bold: true
        }

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 84
            Layout.preferredHeight: 84

            // The die: it turns while rolling; its face does not.
            Item {
                id: die
                objectName: "die"
                anchors.centerIn: parent
                width: 80
                height: 80

                // A soft gold glow drawn as fading rings (no shader needed).
                Repeater {
                    model: 5
                    Rectangle {
                        required property int index
                        anchors.centerIn: parent
                        width: 80 + 4 + (index + 1) * 3.2
                        height: width
                        radius: 16 + (index + 1) * 1.6
                        color: "transparent"
                        border.width: 3.2
                        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.4 * (1 - index / 5) * 0.5)
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: Theme.slate
                    border.color: Theme.gold
                    border.width: 2
                }

                RotationAnimation on rotation {
                    id: spin
                    running: false
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    direction: RotationAnimation.Clockwise
                }
            }

            Text {
                objectName: "dieFace"
                anchors.centerIn: parent
                text: dialog.rolling || dialog.outcome === null ? "?" : String(dialog.outcome.naturalRoll)
                color: Theme.paleGold
                font.pixelSize: 36
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Rectangle {
            objectName: "formulaBox"
            visible: dialog.outcome !== null && !dialog.rolling
            Layout.fillWidth: true
            implicitHeight: formulaColumn.implicitHeight + 24
            radius: 8
            color: Theme.dialogInset

            ColumnLayout {
                id: formulaColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 6

                Label {
                    objectName: "formulaLabel"
                    Layout.fillWidth: true
                    text: dialog.formulaText
                    color: Theme.white(0.7)
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    objectName: "verdictLabel"
                    Layout.fillWidth: true
                    text: dialog.verdictText
                    color: dialog.outcome !== null && dialog.outcome.success ? Theme.success : Theme.failure
                    font.pixelSize: 15
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }

        Label {
            objectName: "problemLabel"
            visible: dialog.problem.length > 0 && !dialog.rolling
            Layout.fillWidth: true
            text: dialog.problem
            color: Theme.white(0.7)
            font.pixelSize: 13
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        Button {
            id: continueButton
            objectName: "continueStoryButton"
            visible: dialog.settled
            Layout.fillWidth: true
            text: "Continue Story"
            font.bold: true
            font.capitalization: Font.MixedCase
            flat: true
            Accessible.name: text
            Accessible.onPressAction: continueButton.clicked()
            onClicked: dialog.continueStory()
            Keys.onReturnPressed: continueButton.clicked()
            Keys.onEnterPressed: continueButton.clicked()

            background: Rectangle {
                implicitHeight: 44
                radius: 8
                color: continueButton.down ? Theme.darkGold : Theme.gold
                FocusRing {
                    shown: continueButton.visualFocus
                    controlRadius: 8
                }
            }
            contentItem: Text {
                text: continueButton.text
                font: continueButton.font
                color: Theme.textOnGold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
