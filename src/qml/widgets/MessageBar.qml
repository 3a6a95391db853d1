pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tavrune

// A short message at the bottom of the window: slides in, stays for its time,
// fades out. A new message replaces the one on screen. Screen readers hear it
// as an alert.
Rectangle {
    id: bar
    objectName: "messageBar"

    // The message being shown ("" when none).
    property string text: ""
    readonly property bool showing: opacity > 0 && text !== ""

    // Shows `message` for `durationMs`. A message repeated while it is on
    // screen comes in afresh, so that it is seen (and announced) again.
    function show(message: string, durationMs: int): void {
        const repeated = state === "shown" && text === message
        text = message
        hideTimer.interval = durationMs > 0 ? durationMs : 4000
        hideTimer.restart()
        if (repeated)
            state = ""
        state = "shown"
        repeats = repeated ? repeats + 1 : 0
    }

    function hide(): void {
        hideTimer.stop()
        state = ""
    }

    // How many times the message on screen was repeated while shown.
    property int repeats: 0

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24
    width: Math.min(label.implicitWidth + 48, (parent ? parent.width : 600) - 32)
    height: label.implicitHeight + 28
    radius: 6
    color: "#323844"
    border.color: Theme.white(0.12)
    opacity: 0
    visible: opacity > 0
    z: 1000

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    states: State {
        name: "shown"
        PropertyChanges { bar.opacity: 1; bar.anchors.bottomMargin: 32 }
    }
    transitions: Transition {
        enabled: !Theme.reducedMotion
        NumberAnimation { properties: "opacity,anchors.bottomMargin"; duration: 180; easing.type: Easing.OutCubic }
    }

    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: bar.state = ""
    }

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.width - 48)
        text: bar.text
        color: Theme.text
        font.family: Theme.uiFont
        font.pixelSize: 14
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    // A tap dismisses the message early.
    TapHandler { onTapped: bar.hide() }
}
