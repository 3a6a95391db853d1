pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// The author controls of a preview, in a strip under the game's top bar: go
// to any node by id (the field completes the story's node ids), restart the
// chapter, set or clear a story flag, and decide the next dice check. Every
// control takes keyboard focus and is named for screen readers; Return in a
// field does what the button beside it does.
Rectangle {
    id: bar
    objectName: "previewBar"

    implicitHeight: flow.implicitHeight + 12
    color: Theme.dialogInset

    function goToNode(): void {
        const id = nodeField.editText.trim()
        if (id.length === 0)
            return
        if (!PreviewSession.goToNode(id))
            Navigator.showMessage("The story has no node \u201c" + id + "\u201d.", 4000)
    }

    function setFlag(value: bool): void {
        const name = flagField.editText.trim()
        if (name.length > 0)
            PreviewSession.setFlag(name, value)
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.white(0.08)
    }

    Flow {
        id: flow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        Label {
            height: nodeField.height
            verticalAlignment: Text.AlignVCenter
            text: "AUTHOR"
            color: Theme.gold
            font.pixelSize: 12
            font.bold: true
            font.letterSpacing: 1.5
        }

        Label {
            height: nodeField.height
            verticalAlignment: Text.AlignVCenter
            text: "Node"
            color: Theme.white(0.7)
        }
        ComboBox {
            id: nodeField
            objectName: "previewNodeField"
            width: 170
            editable: true
            model: PreviewSession.nodeIds
            currentIndex: -1
            ToolTip.visible: hovered
            ToolTip.text: "Node id (completes as you type)"
            Accessible.name: "Node to go to"
            onAccepted: bar.goToNode()
            onActivated: bar.goToNode()
        }
        Button {
            objectName: "previewGoToNode"
            text: "Go to node"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: bar.goToNode()
        }

        ToolSeparator { height: nodeField.height }

        Button {
            objectName: "previewRestartChapter"
            text: "Restart chapter"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: PreviewSession.restartChapter()
        }

        ToolSeparator { height: nodeField.height }

        Label {
            height: flagField.height
            verticalAlignment: Text.AlignVCenter
            text: "Flag"
            color: Theme.white(0.7)
        }
        ComboBox {
            id: flagField
            objectName: "previewFlagField"
            width: 150
            editable: true
            model: PreviewSession.flagNames
            currentIndex: -1
            ToolTip.visible: hovered
            ToolTip.text: "Story flag"
            Accessible.name: "Flag"
            onAccepted: bar.setFlag(true)
        }
        Button {
            objectName: "previewSetFlag"
            text: "Set"
            flat: true
            Accessible.name: "Set flag"
            Accessible.onPressAction: clicked()
            onClicked: bar.setFlag(true)
        }
        Button {
            objectName: "previewClearFlag"
            text: "Clear"
            flat: true
            Accessible.name: "Clear flag"
            Accessible.onPressAction: clicked()
            onClicked: bar.setFlag(false)
        }

        ToolSeparator { height: nodeField.height }

        ComboBox {
            id: diceField
            objectName: "previewNextCheck"
            width: 230
            textRole: "text"
            valueRole: "value"
            model: [
                { text: "Dice: as rolled", value: "" },
                { text: "Dice: next check succeeds", value: "success" },
                { text: "Dice: next check fails", value: "failure" }
            ]
            currentIndex: Math.max(0, indexOfValue(PreviewSession.forcedCheck))
            Accessible.name: "Next dice check"
            onActivated: PreviewSession.forceNextCheck(currentValue)
        }
    }
}
