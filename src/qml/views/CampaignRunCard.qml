pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// A card of one run of a campaign on the character sheet, in progress or
// finished: the campaign's picture under a shade, its title, the place the
// run stopped, a badge, the date and the run's figures. An installed run in
// progress can be resumed (a click, Return, Enter, Space or a screen reader's
// press) and takes the keyboard focus; the others are read only.
Rectangle {
    id: card
    required property var modelData
    required property int index
    property bool installed: true
    property bool completed: false
    property string badgeText
    property string date
    readonly property bool actionable: installed && !completed
    signal activated()

    implicitHeight: cardColumn.implicitHeight + 28
    radius: 14
    clip: true
    color: installed ? Theme.card : Theme.cardLocked
    opacity: installed ? 1.0 : 0.6
    border.width: 1
    border.color: actionable ? Theme.resumable : Theme.white(0.08)

    activeFocusOnTab: actionable
    Accessible.role: actionable ? Accessible.Button : Accessible.StaticText
    Accessible.name: modelData.title
    Accessible.description: badgeText
    Accessible.onPressAction: if (card.actionable) card.activated()
    Keys.onReturnPressed: if (card.actionable) card.activated()
    Keys.onEnterPressed: if (card.actionable) card.activated()
    Keys.onSpacePressed: if (card.actionable) card.activated()

    // Raised: a soft shadow under installed, actionable cards.
    Rectangle {
        visible: card.actionable
        z: -1
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.leftMargin: 2
        anchors.rightMargin: -2
        anchors.bottomMargin: -6
        radius: card.radius
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    // The picture and its shade, cut to the card's rounded corners.
    Item {
        anchors.fill: parent
        layer.enabled: !cardPicture.showingFallback
        layer.effect: RoundedMask { radius: card.radius }
        DynamicAssetImage {
            id: cardPicture
            objectName: "cardPicture"
            anchors.fill: parent
            path: card.modelData.picture
            fit: Image.PreserveAspectCrop
            fallback: Component { Item {} }
        }
        Rectangle {
            visible: !cardPicture.showingFallback
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.45) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.88) }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        z: 1
        radius: card.radius
        color: "transparent"
        border.width: card.border.width
        border.color: card.border.color
    }

    MouseArea {
        anchors.fill: parent
        enabled: card.actionable
        cursorShape: card.actionable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.activated()
    }

    ColumnLayout {
        id: cardColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: card.modelData.title
                    color: card.installed ? Theme.text : Theme.white(0.5)
                    font.pixelSize: 17
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "cardLocation"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: card.modelData.locationName
                    color: Theme.white(0.7)
                    font.italic: true
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                objectName: "cardBadge"
                Layout.alignment: Qt.AlignTop
                implicitWidth: badgeLabel.implicitWidth + 14
                implicitHeight: badgeLabel.implicitHeight + 6
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
                radius: 6
                color: card.completed ? Qt.rgba(0.6, 0.76, 0.47, 0.2)
                                      : (card.installed ? Qt.rgba(0.83, 0.69, 0.22, 0.2)
                                                        : Theme.white(0.08))
                border.color: card.completed ? Theme.hpGood
                                             : (card.installed ? Theme.gold : Theme.white(0.3))
                Label {
                    id: badgeLabel
                    anchors.centerIn: parent
                    text: card.badgeText
                    color: card.completed ? Theme.hpGood
                                          : (card.installed ? Theme.gold : Theme.white(0.6))
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 1
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "cardDate"
                text: card.date
                color: Theme.white(0.6)
                font.pixelSize: 12
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "cardStats"
                text: card.modelData.statsLine
                color: Theme.white(0.8)
                font.pixelSize: 12
                elide: Text.ElideLeft
                Layout.maximumWidth: cardColumn.width * 0.7
            }
        }
    }

    // On the card's edge: the card clips what lies outside it.
    FocusRing {
        shown: card.activeFocus && KeyboardFocus.keyboardInUse
        offset: 0
        controlRadius: card.radius
    }
}
