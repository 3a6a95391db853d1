pragma Singleton
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls

// Full-page navigation and short messages for every screen. The root window
// hands it its page stack and its message bar; screens push, replace and pop
// pages and show messages through it, so no screen needs to know where it sits.
QtObject {
    // The root's page stack; null until the root is built (or in a test that sets its own).
    property StackView stack: null
    // The root's message bar: an object with show(text, durationMs).
    property var messageBar: null

    // True when a page lies above the first one, so "back" has somewhere to go.
    readonly property bool canGoBack: stack !== null && stack.depth > 1

    function push(component, properties) {
        if (stack === null)
            return null
        return stack.push(component, properties === undefined ? {} : properties)
    }

    // Replaces the top page (used when a page is the only screen and must become another).
    function replace(component, properties) {
        if (stack === null)
            return null
        return stack.replace(component, properties === undefined ? {} : properties)
    }

    function pop(): void {
        if (stack !== null && stack.depth > 1)
            stack.pop()
    }

    // Closes every page above the first one.
    function popToFirst(): void {
        if (stack !== null && stack.depth > 1)
            stack.pop(null)
    }

    // Shows a short message at the bottom of the window (4 seconds unless told).
    function showMessage(text, durationMs) {
        if (messageBar !== null)
            messageBar.show(text, durationMs > 0 ? durationMs : 4000)
        else
            console.info(text)
    }
}
