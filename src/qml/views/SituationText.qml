pragma ComponentBehavior: Bound

import QtQuick
import Tavrune

// The description of the current node as the author wrote it (paragraphs,
// bold and italic), in the story type. A move to another node cross-fades the
// old text into the new one over 400 ms; a new text at the same node replaces
// it in place. Two text items take turns, so that the old text keeps its
// layout while it fades and only the new one is laid out. With reduced
// motion the new text replaces the old at once.
Item {
    id: root

    objectName: "situationText"

    // The node whose text is shown; "" before the first one.
    property string nodeId: ""
    // The text item showing the current node, and the one fading out.
    property Text current: textA
    readonly property Text outgoing: current === textA ? textB : textA
    readonly property bool fading: fade.running

    implicitHeight: Math.max(current.implicitHeight, outgoing.visible ? outgoing.implicitHeight : 0)

    Accessible.role: Accessible.StaticText
    Accessible.name: GameControllerProvider.situationPlainText

    function show() {
        const node = GameControllerProvider.currentNodeId
        const text = GameControllerProvider.situationText
        if (node !== root.nodeId && root.nodeId !== "" && current.text !== "") {
            const next = outgoing
            fade.stop()
            next.text = text
            if (Theme.reducedMotion) {
                current.opacity = 0
                next.opacity = 1
                current = next
            } else {
                fadeOut.target = current
                fadeIn.target = next
                current = next
                fade.start()
            }
        } else if (current.text !== text) {
            current.text = text
        }
        root.nodeId = node
    }

    Component.onCompleted: show()

    Connections {
        target: GameControllerProvider

        function onStateChanged() {
            root.show()
        }
    }

    component StoryText: Text {
        width: root.width
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        color: Theme.text
        font.family: Theme.storyFont
        font.pixelSize: Theme.scaled(19)
        lineHeight: 1.2
        visible: opacity > 0
    }

    StoryText {
        id: textA
    }

    StoryText {
        id: textB
        opacity: 0
    }

    ParallelAnimation {
        id: fade

        NumberAnimation {
            id: fadeOut
            property: "opacity"
            to: 0
            duration: 400
        }
        NumberAnimation {
            id: fadeIn
            property: "opacity"
            from: 0
            to: 1
            duration: 400
        }
    }
}
