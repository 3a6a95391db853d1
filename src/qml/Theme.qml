pragma Singleton
pragma ComponentBehavior: Bound

import QtQuick

// Colours, type and sizes of every screen. The reader's settings shape them:
// the story's type sizes follow the text size (scaled), high contrast raises
// the faint texts and the borders, reduced motion turns animations into
// instant changes (animate).
QtObject {
    id: theme

    // The reader's settings, handed in by ReadingComfort (the theme cannot
    // import the module that holds them without a cycle of singletons).
    property real textScale: 1
    property bool highContrast: false
    property bool reducedMotion: false

    // A type size of the story screen at the reader's text size.
    function scaled(size: real): int {
        return Math.round(size * theme.textScale)
    }

    // How long an animation of `duration` ms runs: not at all with reduced motion.
    function animate(duration: int): int {
        return theme.reducedMotion ? 0 : duration
    }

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
    // High contrast lifts borders to at least 3:1 against the cards they frame.
    readonly property color border: highContrast ? "#8A94A8" : "#4C566A"
    readonly property color borderLocked: highContrast ? "#7A8092" : "#2B2E38"
    // Hit points: healthy from 30 % up, low below.
    readonly property color hpGood: "#98C379"
    readonly property color hpLow: "#E06C75"
    // The ring around the control that has the keyboard focus.
    readonly property color focusRing: "#FFE9A3"
    // The border of a card that can be pressed to resume a campaign.
    readonly property color resumable: "#7DB7D9"

    // Campaign screens: the store's rows and server chip, the library's cards.
    readonly property color storeRow: "#1E222A"
    readonly property color storeRowBorder: highContrast ? "#7E889C" : "#3B4252"
    readonly property color productionServer: "#5E81AC"
    readonly property color developmentServer: "#4C566A"
    readonly property color installed: "#10B981"
    readonly property color danger: "#EF4444"
    readonly property color cardShadeTop: Qt.rgba(0x07 / 255, 0x0B / 255, 0x14 / 255, 0.65)
    readonly property color cardShadeBottom: Qt.rgba(0x0B / 255, 0x11 / 255, 0x20 / 255, 0.92)

    // White at the opacities that mark what is secondary or not yet attained.
    // Faint texts and icons (20 % and more) are raised by high contrast onto
    // 70-100 %, in the same order, so each reads at 4.5:1 or better on every
    // surface of the theme; lower opacities are fills and hairlines and stay.
    function white(opacity: real): color {
        if (theme.highContrast && opacity >= theme.faintTextOpacity && opacity < 1)
            return Qt.rgba(1, 1, 1, theme.contrastTextFloor + (opacity - theme.faintTextOpacity)
                                                            * (1 - theme.contrastTextFloor) / (1 - theme.faintTextOpacity))
        return Qt.rgba(1, 1, 1, opacity)
    }
    readonly property real faintTextOpacity: 0.2
    readonly property real contrastTextFloor: 0.7

    // Type: story text, icons by ligature name, controls.
    readonly property string storyFont: "EB Garamond"
    readonly property string iconFont: "Tavrune Icons"
    readonly property string uiFont: "Roboto"

    readonly property string title: "Tavrune: Interactive Non-Fiction"
}
