pragma ComponentBehavior: Bound

import QtQuick
import Tavrune

// The reader's settings at work in the window: it hands them to the Theme
// (text size, high contrast, reduced motion), and gives the reader's keys,
// anywhere in the window: Ctrl+= (or Ctrl++) and Ctrl+- make the story text
// one step larger or smaller, Ctrl+0 brings it back to normal, each change
// said in a short message; R reads the current scene aloud again while
// reading aloud is on. The root view holds one.
Item {
    id: root

    Binding { target: Theme; property: "textScale"; value: ReadingSettings.textScale }
    Binding { target: Theme; property: "highContrast"; value: ReadingSettings.highContrast }
    Binding { target: Theme; property: "reducedMotion"; value: ReadingSettings.reducedMotion }

    // Which game reads aloud: only while one is running.
    property bool inGame: GameControllerProvider.isInGame

    function announceSize(): void {
        Navigator.showMessage("Text size " + ReadingSettings.textSizePercent + " %", 1500)
    }

    Shortcut {
        objectName: "enlargeTextShortcut"
        sequences: ["Ctrl+=", "Ctrl++"]
        context: Qt.ApplicationShortcut
        onActivated: {
            ReadingSettings.enlargeText()
            root.announceSize()
        }
    }
    Shortcut {
        objectName: "shrinkTextShortcut"
        sequence: "Ctrl+-"
        context: Qt.ApplicationShortcut
        onActivated: {
            ReadingSettings.shrinkText()
            root.announceSize()
        }
    }
    Shortcut {
        objectName: "normalTextShortcut"
        sequence: "Ctrl+0"
        context: Qt.ApplicationShortcut
        onActivated: {
            ReadingSettings.resetTextSize()
            root.announceSize()
        }
    }
    Shortcut {
        objectName: "readAgainShortcut"
        sequence: "R"
        context: Qt.ApplicationShortcut
        enabled: root.inGame && ReadingSettings.readAloud
        onActivated: StoryNarration.readAgain()
    }
}
