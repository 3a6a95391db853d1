pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// What the campaign checker found in a previewed campaign, over the story.
// With errors it lists them (file, node, choice, the checker's code and
// message) and says that the last good version keeps playing; warnings are
// listed folded below them. Without errors only a small "warnings" button
// remains, which unfolds the same list.
Rectangle {
    id: panel
    objectName: "previewPanel"

    readonly property int errorCount: PreviewSession.errors.length
    readonly property int warningCount: PreviewSession.warnings.length
    property bool warningsOpen: false
    readonly property bool expanded: errorCount > 0 || warningsOpen

    visible: PreviewSession.active && (errorCount > 0 || warningCount > 0)
    width: expanded ? Math.min(parent.width - 32, 760) : foldButton.implicitWidth + 16
    height: expanded ? Math.min(parent.height * 0.5, content.implicitHeight + 24)
                     : foldButton.implicitHeight + 8
    color: Theme.dialog
    radius: 8
    border.width: 1
    border.color: errorCount > 0 ? Theme.failure : Theme.border

    component Finding: Column {
        id: finding
        required property var modelData
        required property bool isError
        width: ListView.view ? ListView.view.width : 0
        spacing: 2
        bottomPadding: 8
        Label {
            width: parent.width
            text: {
                let where = finding.modelData.file
                if (finding.modelData.node.length > 0)
                    where += " \u00b7 node \u201c" + finding.modelData.node + "\u201d"
                if (finding.modelData.choice.length > 0)
                    where += " \u00b7 choice \u201c" + finding.modelData.choice + "\u201d"
                return where
            }
            color: Theme.white(0.6)
            font.pixelSize: 13
            elide: Text.ElideMiddle
        }
        Label {
            width: parent.width
            text: "[" + finding.modelData.code + "] " + finding.modelData.message
            color: finding.isError ? Theme.failure : Theme.amber
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: panel.expanded ? 12 : 4
        spacing: 8

        Label {
            objectName: "previewErrorHeading"
            visible: panel.errorCount > 0
            Layout.fillWidth: true
            text: (panel.errorCount === 1 ? "1 error" : panel.errorCount + " errors")
                  + " in the campaign: the last good version keeps playing."
            color: Theme.text
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
        }

        ListView {
            id: errorList
            objectName: "previewErrors"
            visible: panel.errorCount > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            activeFocusOnTab: true
            model: PreviewSession.errors
            delegate: Finding { isError: true }
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: "Errors"
        }

        Button {
            id: foldButton
            objectName: "previewWarningsToggle"
            visible: panel.warningCount > 0
            flat: true
            text: (panel.warningsOpen ? "Hide " : "Show ")
                  + (panel.warningCount === 1 ? "1 warning" : panel.warningCount + " warnings")
            icon.source: ""
            Accessible.onPressAction: clicked()
            onClicked: panel.warningsOpen = !panel.warningsOpen
        }

        ListView {
            objectName: "previewWarnings"
            visible: panel.warningsOpen && panel.warningCount > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            activeFocusOnTab: true
            model: visible ? PreviewSession.warnings : []
            delegate: Finding { isError: false }
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: "Warnings"
        }
    }
}
