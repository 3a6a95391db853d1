pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrune

// One character: portrait with name, level, class, hit points, money,
// attributes and skills; inventory; unfinished campaigns (a tap resumes one);
// the log of finished campaigns. Shown inside the application's bottom sheet.
Item {
    id: root
    objectName: "characterSheetView"

    // The character to show (a roster map), or null for the one being played.
    required property var protagonist
    // The campaign the sheet is opened for (a campaign map), or null.
    required property var campaign
    // function(character) run by the "Select"/"Embark" control, or null: the
    // control exists only when it is given.
    required property var onSelect

    // A progress card started its campaign: the opener returns to the
    // application's first screen, where the game shows.
    signal campaignResumed()
    // Closes the sheet that holds this view (with "resumed" after a resume).
    signal closeSheet(var result)

    implicitHeight: 600

    CharacterSheetModel {
        id: sheet
        protagonist: root.protagonist
        campaign: root.campaign
    }

    // Resumes the campaign of an installed progress card in its chapter.
    function resume(card: var) {
        if (!card.installed || !card.targetChapter)
            return
        GameControllerProvider.startCampaignWithCharacter(card.campaign, card.targetChapter,
                                                          sheet.character)
        root.campaignResumed()
        root.closeSheet("resumed")
    }

    // Moves the focus from one progress card to the next or the one before.
    function stepProgressCards(from: Item, forward: bool): void {
        const target = from.nextItemInFocusChain(forward)
        if (target && target.objectName.startsWith("progressCard_"))
            target.forceActiveFocus(Qt.TabFocusReason)
    }

    Label {
        objectName: "noCharacterText"
        anchors.centerIn: parent
        visible: !sheet.hasCharacter
        text: "No character active."
        color: Theme.white(0.7)
        font.pixelSize: 16
    }

    Flickable {
        id: scroller
        objectName: "characterSheetScroller"
        anchors.fill: parent
        visible: sheet.hasCharacter
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Keeps a control reached with the keyboard in view.
        function reveal(item: Item) {
            const top = item.mapToItem(column, 0, 0).y
            if (top < contentY)
                contentY = top
            else if (top + item.height > contentY + height)
                contentY = Math.min(top + item.height - height, contentHeight - height)
        }

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 0

            // 1. Portrait with everything that describes the character.
            Item {
                id: portraitArea
                objectName: "portraitArea"
                Layout.fillWidth: true
                Layout.preferredHeight: width

                DynamicAssetImage {
                    anchors.fill: parent
                    path: sheet.portrait
                    fit: Image.PreserveAspectCrop
                    fallback: Component {
                        Rectangle {
                            color: Theme.deepSlate
                            Text {
                                anchors.centerIn: parent
                                text: "person"
                                font.family: Theme.iconFont
                                font.pixelSize: 96
                                color: Theme.gold
                                Accessible.ignored: true
                            }
                        }
                    }
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: Math.max(details.implicitHeight + 72, parent.height * 0.5)
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "transparent" }
                        GradientStop { position: 0.35; color: Qt.rgba(0, 0, 0, 0.75) }
                        GradientStop { position: 1.0; color: "black" }
                    }
                }

                Button {
                    id: selectButton
                    objectName: "selectButton"
                    visible: !!root.onSelect
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 16
                    text: root.campaign ? "Embark" : "Select"
                    font.bold: true
                    font.letterSpacing: 1
                    Material.background: Theme.gold
                    Material.foreground: Theme.textOnGold
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: root.onSelect(sheet.character)
                    Keys.onReturnPressed: selectButton.clicked()
                    Keys.onEnterPressed: selectButton.clicked()
                    onActiveFocusChanged: if (activeFocus) scroller.reveal(portraitArea)
                    FocusRing {
                        target: selectButton.background
                        shown: selectButton.visualFocus
                        controlRadius: 2
                    }
                }

                ColumnLayout {
                    id: details
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    spacing: 8

                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            objectName: "characterName"
                            Layout.fillWidth: true
                            text: sheet.name
                            color: Theme.gold
                            font.pixelSize: 26
                            font.bold: true
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Label {
                            objectName: "levelLine"
                            text: sheet.levelLine
                            color: Theme.white(0.8)
                            font.pixelSize: 14
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            text: "HIT POINTS"
                            color: Theme.white(0.6)
                            font.pixelSize: 12
                            font.letterSpacing: 1.5
                            Layout.fillWidth: true
                        }
                        Row {
                            spacing: 10
                            Label {
                                objectName: "hpText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: sheet.hpText
                                color: sheet.lowHealth ? Theme.hpLow : Theme.hpGood
                                font.pixelSize: 14
                                font.bold: true
                            }
                            Rectangle {
                                objectName: "wealthBadge"
                                width: wealthLabel.implicitWidth + 18
                                height: wealthLabel.implicitHeight + 6
                                radius: height / 2
                                color: Theme.gold
                                Label {
                                    id: wealthLabel
                                    objectName: "wealthText"
                                    anchors.centerIn: parent
                                    text: sheet.wealthText
                                    color: Theme.textOnGold
                                    font.pixelSize: 13
                                    font.bold: true
                                }
                            }
                        }
                    }

                    Rectangle {
                        objectName: "hpBar"
                        Layout.fillWidth: true
                        implicitHeight: 6
                        radius: 3
                        color: Theme.white(0.15)
                        Rectangle {
                            objectName: "hpBarFill"
                            width: parent.width * sheet.healthRatio
                            height: parent.height
                            radius: parent.radius
                            color: sheet.lowHealth ? Theme.hpLow : Theme.hpGood
                        }
                    }

                    RowLayout {
                        objectName: "attributeTiles"
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: sheet.attributes
                            delegate: Rectangle {
                                id: tile
                                required property var modelData
                                objectName: "attribute_" + modelData.label
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                implicitHeight: tileColumn.implicitHeight + 12
                                radius: 8
                                color: Theme.white(0.08)
                                border.color: Theme.white(0.12)
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData.label + " " + modelData.score + ", modifier " + modelData.modifier
                                Column {
                                    id: tileColumn
                                    anchors.centerIn: parent
                                    spacing: 1
                                    Label {
                                        Accessible.ignored: true
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: tile.modelData.label
                                        color: Theme.white(0.6)
                                        font.pixelSize: 11
                                        font.letterSpacing: 1
                                    }
                                    Label {
                                        Accessible.ignored: true
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: tile.modelData.score
                                        color: Theme.text
                                        font.pixelSize: 18
                                        font.bold: true
                                    }
                                    Label {
                                        Accessible.ignored: true
                                        objectName: "modifier"
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: tile.modelData.modifier
                                        color: Theme.gold
                                        font.pixelSize: 12
                                    }
                                }
                            }
                        }
                    }

                    Flow {
                        objectName: "skillBadges"
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: sheet.skills
                            delegate: Rectangle {
                                id: badge
                                required property var modelData
                                objectName: "skill_" + modelData.label
                                readonly property string text: modelData.label + " " + modelData.bonus
                                implicitWidth: skillLabel.implicitWidth + 16
                                implicitHeight: skillLabel.implicitHeight + 8
                                Layout.preferredWidth: implicitWidth
                                Layout.preferredHeight: implicitHeight
                                radius: height / 2
                                color: Qt.rgba(0.83, 0.69, 0.22, 0.15)
                                border.color: Qt.rgba(0.83, 0.69, 0.22, 0.5)
                                Label {
                                    id: skillLabel
                                    anchors.centerIn: parent
                                    text: badge.text
                                    color: Theme.paleGold
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }

            // 2. Inventory.
            SectionHeader {
                objectName: "inventoryHeader"
                visible: sheet.inventory.length > 0
                title: "INVENTORY"
            }
            Repeater {
                model: sheet.inventory
                delegate: InventoryRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 8
                }
            }

            // 3. Campaigns in progress.
            SectionHeader { title: "CAMPAIGNS IN PROGRESS" }
            Label {
                objectName: "noProgressText"
                visible: sheet.progressCards.length === 0
                Layout.leftMargin: 16
                Layout.bottomMargin: 8
                text: "No active campaigns in progress."
                color: Theme.white(0.5)
                font.italic: true
            }
            Repeater {
                model: sheet.progressCards
                delegate: CampaignRunCard {
                    id: progressCard
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 12
                    objectName: "progressCard_" + modelData.campaignId
                    installed: modelData.installed
                    badgeText: modelData.badge
                    date: modelData.date
                    onActivated: root.resume(modelData)
                    onActiveFocusChanged: if (activeFocus) scroller.reveal(progressCard)
                    Keys.onUpPressed: root.stepProgressCards(progressCard, false)
                    Keys.onDownPressed: root.stepProgressCards(progressCard, true)
                }
            }

            // 4. Completion log.
            SectionHeader { title: "COMPLETION LOG" }
            Label {
                objectName: "noCompletionText"
                visible: sheet.completionCards.length === 0
                Layout.leftMargin: 16
                Layout.bottomMargin: 8
                text: "No completed campaign runs yet."
                color: Theme.white(0.5)
                font.italic: true
            }
            Repeater {
                model: sheet.completionCards
                delegate: CampaignRunCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 12
                    objectName: "completionCard_" + index
                    installed: true
                    completed: true
                    badgeText: "COMPLETED"
                    date: modelData.date
                }
            }

            Item { Layout.preferredHeight: 24 }
        }
    }

    // "INVENTORY", "CAMPAIGNS IN PROGRESS", "COMPLETION LOG".
    component SectionHeader: RowLayout {
        id: header
        property string title
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 20
        Layout.bottomMargin: 10
        spacing: 10
        Label {
            text: header.title
            color: Theme.gold
            font.pixelSize: 13
            font.bold: true
            font.letterSpacing: 2
            Accessible.role: Accessible.Heading
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(0.83, 0.69, 0.22, 0.3)
        }
    }
}
