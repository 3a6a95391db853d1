pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// The "Reading" sheet: one control per reading setting (text size, read
// aloud, reading speed, reduced motion, high contrast). Every change applies
// at once and is kept for the next start. Reading aloud is disabled, with the
// reason, when the computer has no speech engine to read with.
FocusScope {
    id: root
    objectName: "readingSettingsView"
    // The sheet opens with the first control in focus.
    focus: true

    // Asked once, when the sheet opens: it may start the speech engine.
    readonly property bool speechAvailable: StoryNarration.available
    readonly property var sizes: ReadingSettings.textSizeSteps
    readonly property string sizeDetail: "The story and its choices. Ctrl+= larger, Ctrl+- smaller, Ctrl+0 normal."
    readonly property string readAloudDetail: speechAvailable
        ? "Reads each scene, then its choices. Press R to hear the scene again."
        : StoryNarration.unavailableReason
    readonly property string motionDetail: "Cross-fades, the spinning die and sliding sheets change at once."
    readonly property string contrastDetail: "Brighter secondary text and borders."

    Accessible.role: Accessible.Pane
    Accessible.name: "Reading"

    function rateText(rate: real): string {
        if (Math.abs(rate) < 0.05)
            return "Normal speed"
        const percent = Math.round(Math.abs(rate) * 100)
        return (rate < 0 ? "Slower by " : "Faster by ") + percent + " %"
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 0

            Text {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 8
                text: "READING"
                color: Theme.gold
                font.family: Theme.uiFont
                font.pixelSize: 18
                font.bold: true
                font.letterSpacing: 2
                Accessible.role: Accessible.Heading
                Accessible.name: "Reading"
            }

            SettingRow {
                title: "Text size"
                detail: root.sizeDetail
                control: SpinBox {
                    objectName: "textSizeControl"
                    focus: true
                    from: 0
                    to: root.sizes.length - 1
                    value: ReadingSettings.textSizeStep
                    editable: false
                    // Up and Down step it; Tab reaches it though it is not editable.
                    focusPolicy: Qt.StrongFocus
                    textFromValue: (step, locale) => root.sizes[step] + " %"
                    valueFromText: (text, locale) => Math.max(0, root.sizes.indexOf(parseInt(text)))
                    Accessible.name: "Text size " + root.sizes[value] + " %"
                    Accessible.description: root.sizeDetail
                    onValueModified: ReadingSettings.textSizeStep = value
                }
            }

            SettingRow {
                title: "Read aloud"
                detail: root.readAloudDetail
                detailObjectName: "readAloudDetail"
                control: Switch {
                    objectName: "readAloudControl"
                    enabled: root.speechAvailable
                    checked: ReadingSettings.readAloud && root.speechAvailable
                    Accessible.name: "Read aloud"
                    Accessible.description: root.readAloudDetail
                    Accessible.onPressAction: toggle()
                    onToggled: ReadingSettings.readAloud = checked
                    Keys.onReturnPressed: toggle()
                    Keys.onEnterPressed: toggle()
                }
            }

            SettingRow {
                title: "Reading speed"
                detail: root.rateText(ReadingSettings.speechRate)
                control: Slider {
                    objectName: "speechRateControl"
                    implicitWidth: 180
                    enabled: root.speechAvailable && ReadingSettings.readAloud
                    from: -1
                    to: 1
                    stepSize: 0.1
                    snapMode: Slider.SnapAlways
                    value: ReadingSettings.speechRate
                    Accessible.name: "Reading speed, " + root.rateText(value)
                    Accessible.description: "How fast the story is read aloud"
                    onMoved: ReadingSettings.speechRate = value
                }
            }

            SettingRow {
                title: "Reduce motion"
                detail: root.motionDetail
                control: Switch {
                    objectName: "reducedMotionControl"
                    checked: ReadingSettings.reducedMotion
                    Accessible.name: "Reduce motion"
                    Accessible.description: root.motionDetail
                    Accessible.onPressAction: toggle()
                    onToggled: ReadingSettings.reducedMotion = checked
                    Keys.onReturnPressed: toggle()
                    Keys.onEnterPressed: toggle()
                }
            }

            SettingRow {
                title: "High contrast"
                detail: root.contrastDetail
                control: Switch {
                    objectName: "highContrastControl"
                    checked: ReadingSettings.highContrast
                    Accessible.name: "High contrast"
                    Accessible.description: root.contrastDetail
                    Accessible.onPressAction: toggle()
                    onToggled: ReadingSettings.highContrast = checked
                    Keys.onReturnPressed: toggle()
                    Keys.onEnterPressed: toggle()
                }
            }
        }
    }

    // One setting: its name and a line about it, the control on the right.
    component SettingRow: Item {
        id: row
        required property string title
        required property string detail
        property string detailObjectName: ""
        required property Item control

        Layout.fillWidth: true
        implicitHeight: Math.max(texts.implicitHeight, control.implicitHeight) + 24

        Component.onCompleted: control.parent = controlSlot

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.white(0.08)
        }

        ColumnLayout {
            id: texts
            anchors.left: parent.left
            anchors.right: controlSlot.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Text {
                Layout.fillWidth: true
                text: row.title
                color: Theme.text
                font.family: Theme.uiFont
                font.pixelSize: 16
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            Text {
                objectName: row.detailObjectName
                Layout.fillWidth: true
                text: row.detail
                color: Theme.white(0.6)
                font.family: Theme.uiFont
                font.pixelSize: 13
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }

        Item {
            id: controlSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: row.control.implicitWidth
            height: row.control.implicitHeight
        }
    }
}
