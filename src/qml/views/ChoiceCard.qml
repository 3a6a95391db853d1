pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// One choice of the current node: an icon (a die for a dice check, an arrow
// otherwise), the choice's text, the dice caption, and on a locked choice its
// lock line. Only an available card reacts; a locked one is inert. The colours
// tell a dice check, a plain choice and a locked one apart.
AbstractButton {
    id: card

    required property int index
    required property string choiceText
    // A dice check: the die and the gold colours.
    required property bool isRoll
    required property bool available
    // "Check: ..." of a dice check with roll details, else "".
    required property string caption
    // Why a locked choice is locked, else "".
    required property string lockLine

    // Pressed by a click, the keyboard or assistive technology.
    signal activated

    objectName: "choiceCard" + index
    enabled: available
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 16
    leftPadding: 18
    rightPadding: 14

    Accessible.role: Accessible.Button
    Accessible.name: choiceText
    Accessible.description: [caption, lockLine].filter(line => line !== "").join(". ")
    Accessible.onPressAction: {
        if (card.available)
            card.activated()
    }

    onClicked: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()

    HoverHandler {
        cursorShape: card.available ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    background: Rectangle {
        radius: 10
        color: !card.available ? Theme.cardLocked
             : card.down ? Qt.darker(Theme.card, 1.15)
             : card.hovered ? Qt.lighter(Theme.card, 1.25)
             : Theme.card
        border.width: 1.3
        border.color: !card.available ? Theme.borderLocked
                    : card.isRoll ? Theme.darkGold
                    : Theme.border

        FocusRing {
            shown: card.visualFocus
            offset: 4
            controlRadius: 10
        }
    }

    contentItem: RowLayout {
        spacing: 14

        Label {
            objectName: "choiceIcon"
            Layout.alignment: Qt.AlignVCenter
            text: card.isRoll ? "casino" : "arrow_forward"
            font.family: Theme.iconFont
            Accessible.ignored: true
            font.pixelSize: Theme.scaled(22)
            color: !card.available ? Theme.white(0.24)
                 : card.isRoll ? Theme.yellow
                 : Theme.paleBlue
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                objectName: "choiceText"
                Layout.fillWidth: true
                text: card.choiceText
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.scaled(15)
                font.weight: Font.Medium
                color: card.available ? Theme.text : Theme.white(0.30)
            }
            Label {
                objectName: "choiceCaption"
                Layout.fillWidth: true
                visible: card.caption !== ""
                text: card.caption
                wrapMode: Text.Wrap
                font.family: Theme.uiFont
                font.pixelSize: Theme.scaled(12)
                font.letterSpacing: 0.5
                color: card.available ? Theme.amber : Theme.white(0.24)
            }
            RowLayout {
                Layout.fillWidth: true
                visible: card.lockLine !== ""
                spacing: 6

                Label {
                    Layout.alignment: Qt.AlignTop
                    text: "lock"
                    font.family: Theme.iconFont
                    Accessible.ignored: true
                    font.pixelSize: Theme.scaled(13)
                    color: Theme.white(0.24)
                }
                Label {
                    objectName: "choiceLockLine"
                    Layout.fillWidth: true
                    text: card.lockLine
                    wrapMode: Text.Wrap
                    font.family: Theme.uiFont
                    font.pixelSize: Theme.scaled(12)
                    font.italic: true
                    color: Theme.white(0.24)
                }
            }
        }

        Label {
            objectName: "choiceChevron"
            Layout.alignment: Qt.AlignVCenter
            visible: card.available
            text: "chevron_right"
            font.family: Theme.iconFont
            Accessible.ignored: true
            font.pixelSize: Theme.scaled(22)
            color: card.isRoll ? Theme.darkGold : Theme.white(0.38)
        }
    }
}
