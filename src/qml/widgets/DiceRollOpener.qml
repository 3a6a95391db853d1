pragma Singleton
pragma ComponentBehavior: Bound

import QtQuick

// Opens the dice dialog of a roll choice over the window of an item. The
// dialog belongs to the window, not to the view that asked for it: a view
// replaced while the dialog is open (the narrow layout replaces its column as
// soon as the roll moves the story on) leaves the dialog working until
// "Continue Story" closes it; then it is destroyed.
QtObject {
    id: opener

    // Loaded on first use: a component declared here would make the type
    // loader see a cycle between this singleton and the dialog.
    property Component dialogComponent: null

    // A dialog it opened has closed (the story has moved on by then).
    signal dialogClosed()

    // Opens the dialog for `choice` (a choice map with roll details) in a
    // window's overlay (`item.Overlay.overlay`), which owns it; it plays the
    // choice through the game controller. `keyboard` tells that the player
    // plays by keyboard: the dialog's focus then shows its ring. Returns the
    // open dialog, or null.
    function open(overlay, choice, keyboard) {
        if (opener.dialogComponent === null)
            opener.dialogComponent = Qt.createComponent("DiceRollDialog.qml")
        const dialog = opener.dialogComponent.createObject(overlay, { choice: choice, keyboard: keyboard === true })
        if (!dialog)
            return null
        dialog.closed.connect(() => {
            dialog.destroy()
            opener.dialogClosed()
        })
        dialog.open()
        return dialog
    }
}
