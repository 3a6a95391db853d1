pragma Singleton
pragma ComponentBehavior: Bound

import QtQuick

// Colours, type and sizes of every screen.
QtObject {
    // Screen background and the gold that marks what is current, selected or accomplished.
    readonly property color background: "#0B1120"
    readonly property color gold: "#D4AF37"
    readonly property color darkGold: "#9E7B35"
    readonly property color paleGold: "#F3E5AB"

    // Surfaces.
    readonly property color topBar: "#0F172A"
    readonly property color sheet: "#1E293B"
    readonly property color dialog: "#1A1D24"
    readonly property color dialogInset: "#14161C"
    readonly property color card: "#22262F"
    readonly property color cardLocked: "#16181D"
    readonly property color slate: "#2E3440"
    readonly property color deepSlate: "#0F1115"
    // The band that blends the scene picture into the text: topBar at 90 %.
    readonly property color shade: "#E60F172A"

    // Text and signal colours.
    readonly property color text: "#E5E9F0"
    readonly property color textOnGold: "#14161C"
    readonly property color success: "#A3BE8C"
    readonly property color failure: "#BF616A"
    readonly property color amber: "#EBCB8B"
    readonly property color paleBlue: "#88C0D0"
    readonly property color yellow: "#F1C40F"
    readonly property color border: "#4C566A"
    readonly property color borderLocked: "#2B2E38"
    // Hit points: healthy from 30 % up, low below.
    readonly property color hpGood: "#98C379"
    readonly property color hpLow: "#E06C75"
    // The ring around the control that has the keyboard focus.
    readonly property color focusRing: "#FFE9A3"
    // The border of a card that can be pressed to resume a campaign.
    readonly property color resumable: "#7DB7D9"

    // Campaign screens: the store's rows and server chip, the library's cards.
    readonly property color storeRow: "#1E222A"
    readonly property color storeRowBorder: "#3B4252"
    readonly property color productionServer: "#5E81AC"
    readonly property color developmentServer: "#4C566A"
    readonly property color installed: "#10B981"
    readonly property color danger: "#EF4444"
    readonly property color cardShadeTop: Qt.rgba(0x07 / 255, 0x0B / 255, 0x14 / 255, 0.65)
    readonly property color cardShadeBottom: Qt.rgba(0x0B / 255, 0x11 / 255, 0x20 / 255, 0.92)

    // White at the opacities that mark what is secondary or not yet attained.
    function white(opacity: real): color {
        return Qt.rgba(1, 1, 1, opacity)
    }

    // Type: story text, icons by ligature name, controls.
    readonly property string storyFont: "EB Garamond"
    readonly property string iconFont: "Material Icons"
    readonly property string uiFont: "Roboto"

    readonly property string title: "Tavrune: Interactive Non-Fiction"
}
