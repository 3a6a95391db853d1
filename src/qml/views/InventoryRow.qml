pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// One item of a character's inventory: its picture (or a box icon), its name
// on one line, its weight and description, and its quantity badge. A name too
// long for the row is cut with an ellipsis; the weight and the badge always
// stay in view.
Rectangle {
    id: row
    required property var modelData
    objectName: "inventoryRow_" + modelData.name
    implicitHeight: Math.max(56, rowLayout.implicitHeight + 16)
    radius: 10
    color: Theme.white(0.05)
    border.color: Theme.white(0.08)
    Accessible.role: Accessible.ListItem
    Accessible.name: modelData.name

    RowLayout {
        id: rowLayout
        anchors.fill: parent
        anchors.margins: 8
        spacing: 12

        DynamicAssetImage {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Layout.alignment: Qt.AlignTop
            path: row.modelData.picture
            fit: Image.PreserveAspectCrop
            fallback: Component {
                Rectangle {
                    color: Theme.deepSlate
                    radius: 6
                    Text {
                        anchors.centerIn: parent
                        text: "inventory_2"
                        font.family: Theme.iconFont
                        font.pixelSize: 24
                        color: Theme.gold
                        Accessible.ignored: true
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                // Takes its natural width (in whole pixels: a width rounded
                // below the text's would cut it), and gives way to the weight,
                // which fills the rest of the line, when the row is too narrow
                // for both.
                Label {
                    objectName: "itemName"
                    Layout.fillWidth: true
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.minimumWidth: 0
                    text: row.modelData.name
                    font.bold: true
                    color: Theme.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "itemWeight"
                    visible: text !== ""
                    Layout.fillWidth: true
                    Layout.minimumWidth: implicitWidth
                    text: row.modelData.weightText
                    color: Theme.white(0.5)
                    font.pixelSize: 12
                }
            }
            Label {
                objectName: "itemDescription"
                visible: text !== ""
                Layout.fillWidth: true
                text: row.modelData.description
                color: Theme.white(0.7)
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Rectangle {
            objectName: "qtyBadge"
            visible: row.modelData.qtyText !== ""
            implicitWidth: qtyLabel.implicitWidth + 14
            implicitHeight: qtyLabel.implicitHeight + 6
            Layout.preferredWidth: implicitWidth
            Layout.minimumWidth: implicitWidth
            Layout.preferredHeight: implicitHeight
            radius: height / 2
            color: Qt.rgba(0.83, 0.69, 0.22, 0.2)
            Label {
                id: qtyLabel
                anchors.centerIn: parent
                text: row.modelData.qtyText
                color: Theme.gold
                font.bold: true
                font.pixelSize: 12
            }
        }
    }
}
