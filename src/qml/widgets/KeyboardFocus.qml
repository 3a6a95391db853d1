pragma Singleton
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tavrune

// Where keyboard focus goes when a screen changes under it. Screens use it to
// put focus somewhere visible and meaningful (a page's first card, the new
// node's heading) without taking it from a sheet or a dialog that holds it.
QtObject {
    // Whether the player is using the keyboard right now (see InputModality).
    readonly property bool keyboardInUse: InputModality.keyboardInUse

    // True when an open popup (a sheet, a dialog) of `item`'s window holds
    // the keyboard focus: its items sit in the window's overlay.
    function popupHasFocus(item: Item): bool {
        const window = item ? item.Window.window : null
        if (!window || !window.activeFocusItem)
            return false
        const overlay = item.Overlay.overlay
        for (let at = window.activeFocusItem; at; at = at.parent) {
            if (at === overlay)
                return true
        }
        return false
    }

    // True when nothing the player can see holds the focus of `item`'s
    // window: no item at all, the window's own content item, an item that is
    // hidden or inside a hidden page, or a container of `item` (a page, a
    // scope) rather than a control.
    function focusIsIdle(item: Item): bool {
        const window = item ? item.Window.window : null
        if (!window)
            return false
        const focused = window.activeFocusItem
        if (!focused || focused === window.contentItem)
            return true
        if (popupHasFocus(item))
            return false
        for (let at = focused; at; at = at.parent) {
            if (!at.visible)
                return true
        }
        for (let at = item; at; at = at.parent) {
            if (at === focused)
                return true
        }
        return false
    }

    // Gives `target` the focus unless a popup holds it, with its ring shown
    // while the player uses the keyboard.
    function moveTo(target: Item): bool {
        if (!target || !target.visible || popupHasFocus(target))
            return false
        target.forceActiveFocus(keyboardInUse ? Qt.TabFocusReason : Qt.OtherFocusReason)
        return true
    }

    // Hands the focus a list has been given on to its current card (its
    // first when none is current yet).
    function enterList(list: ListView): void {
        // Only focus that landed on the list itself, not on a control of a card.
        if (!list || list.count === 0 || !list.Window.window || list.Window.window.activeFocusItem !== list)
            return
        focusCard(list, list.currentIndex < 0 ? 0 : list.currentIndex,
                  keyboardInUse ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // Moves the current card of a list by `delta` (or to its first or last
    // card for `delta` -Infinity / Infinity), scrolls it into view and gives
    // it the keyboard focus.
    function stepInList(list: ListView, delta: real): void {
        if (!list || list.count === 0)
            return
        const next = Math.max(0, Math.min(list.count - 1, list.currentIndex + delta))
        focusCard(list, next, Qt.TabFocusReason)
    }

    // The card is focused before it becomes current: the list would give it
    // the focus itself, without the reason that shows the ring.
    function focusCard(list: ListView, index: int, reason: int): void {
        list.positionViewAtIndex(index, ListView.Contain)
        const card = list.itemAtIndex(index)
        if (card)
            card.forceActiveFocus(reason)
        list.currentIndex = index
    }

    // Scrolls `flickable` so that `item` (inside its content) is in view.
    function reveal(flickable: Flickable, item: Item): void {
        if (!flickable || !item || !flickable.contentItem)
            return
        const top = item.mapToItem(flickable.contentItem, 0, 0).y
        const margin = 12
        if (top - margin < flickable.contentY)
            flickable.contentY = Math.max(0, top - margin)
        else if (top + item.height + margin > flickable.contentY + flickable.height)
            flickable.contentY = Math.max(0, Math.min(top + item.height + margin - flickable.height,
                                                      flickable.contentHeight - flickable.height))
    }
}
