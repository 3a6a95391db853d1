pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrune

// One installed campaign in the library: its cover under a shade, the title,
// the author, the chapter badge, the description and, for a downloaded
// campaign, an "Uninstall" badge. The card and the badge are controls: a
// click, Return, Enter, Space and a screen reader's press all do the same.
AbstractButton {
    id: card

    // The campaign (a campaign map).
    required property var campaign
    required property int index
    // "{n} of {m} Chapters" and its kin, worked out by the library.
    property string chapterBadgeText

    // The badge asks for the uninstall dialog.
    signal uninstallRequested()

    objectName: "campaignCard_" + campaign.id
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: campaign.title
    Accessible.description: "by " + campaign.author
    Accessible.onPressAction: card.clicked()
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    // The soft shadow under the card.
    SoftShadow {
        anchors.fill: frame
        anchors.margins: -blur
        anchors.topMargin: 6 - blur
        radius: 16
        blur: 12
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 16
        color: Theme.background

        Item {
            id: coverBox
            anchors.fill: parent
            // The cover (or its fallback) is clipped to the card's rounded
            // corners by a mask drawn into a layer. Until a picture shows
            // (covers load after the window's first frame) the shade alone
            // rounds its own corners: no layer to render and no mask shader
            // before there is anything for them to clip.
            readonly property bool masked: cover.status === Image.Ready || cover.showingFallback
            layer.enabled: masked
            layer.effect: RoundedMask { radius: 16 }

            DynamicAssetImage {
                id: cover
                objectName: "campaignCover"
                anchors.fill: parent
                path: card.campaign.resolvedCoverPath
                // The card shows a band of its cover: only that band is decoded.
                decodeShownPart: true
            }
            Rectangle {
                anchors.fill: parent
                radius: coverBox.masked ? 0 : 16
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.cardShadeTop }
                    GradientStop { position: 1; color: Theme.cardShadeBottom }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, card.hovered ? 0.6 : 0.35)
            border.width: 1
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Label {
                        objectName: "campaignTitle"
                        Layout.fillWidth: true
                        text: card.campaign.title
                        color: Theme.gold
                        font.pixelSize: 18
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        objectName: "campaignAuthor"
                        Layout.fillWidth: true
                        text: "by " + card.campaign.author
                        color: Theme.white(0.7)
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop | Qt.AlignRight
                    // The badges keep their size; the title and author give way.
                    Layout.minimumWidth: implicitWidth
                    spacing: 8

                    Rectangle {
                        objectName: "chapterBadge"
                        Layout.alignment: Qt.AlignRight
                        implicitWidth: badgeRow.implicitWidth + 16
                        implicitHeight: badgeRow.implicitHeight + 8
                        radius: 12
                        color: Qt.rgba(0, 0, 0, 0.45)
                        border.color: Qt.rgba(Theme.gold.r, Theme.gold.g, Theme.gold.b, 0.5)
                        RowLayout {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: 6
                            Text {
                                text: "menu_book"
                                font.family: Theme.iconFont
                                font.pixelSize: 14
                                color: Theme.gold
                                Accessible.ignored: true
                            }
                            Label {
                                objectName: "chapterBadgeText"
                                text: card.chapterBadgeText
                                color: Theme.gold
                                font.pixelSize: 12
                                font.bold: true
                            }
                        }
                    }

                    AbstractButton {
                        id: uninstallBadge
                        objectName: "uninstallBadge"
                        Layout.alignment: Qt.AlignRight
                        visible: !card.campaign.isBundled
                        focusPolicy: Qt.StrongFocus
                        hoverEnabled: true
                        implicitWidth: uninstallRow.implicitWidth + 16
                        implicitHeight: uninstallRow.implicitHeight + 8

                        Accessible.role: Accessible.Button
                        Accessible.name: "Uninstall"
                        Accessible.description: card.campaign.title
                        Accessible.onPressAction: uninstallBadge.clicked()
                        Keys.onReturnPressed: uninstallBadge.clicked()
                        Keys.onEnterPressed: uninstallBadge.clicked()
                        onClicked: card.uninstallRequested()

                        HoverHandler {
                            cursorShape: Qt.PointingHandCursor
                        }

                        background: Rectangle {
                            radius: 12
                            color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b,
                                           uninstallBadge.down ? 0.35 : uninstallBadge.hovered ? 0.28 : 0.18)
                            border.color: Theme.danger
                        }
                        contentItem: Item {
                            RowLayout {
                                id: uninstallRow
                                anchors.centerIn: parent
                                spacing: 6
                                Text {
                                    text: "delete"
                                    font.family: Theme.iconFont
                                    font.pixelSize: 14
                                    color: Theme.danger
                                    Accessible.ignored: true
                                }
                                Label {
                                    text: "Uninstall"
                                    color: Theme.danger
                                    font.pixelSize: 12
                                    font.bold: true
                                    Accessible.ignored: true
                                }
                            }
                        }
                        FocusRing {
                            shown: uninstallBadge.visualFocus
                            offset: 2
                            controlRadius: 12
                        }
                    }
                }
            }

            Item { Layout.fillHeight: true }

            Label {
                objectName: "campaignDescription"
                Layout.fillWidth: true
                text: card.campaign.description
                color: Theme.white(0.85)
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    FocusRing {
        objectName: "cardFocusRing"
        shown: card.visualFocus && !uninstallBadge.activeFocus
        controlRadius: 16
    }
}
