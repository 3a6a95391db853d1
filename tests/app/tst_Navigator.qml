import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune

// Full-page navigation and the bottom message bar that every screen uses.
TestCase {
    id: testCase
    name: "Navigator"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component { id: page; Item { property string label: "" } }

    StackView { id: stack; anchors.fill: parent }
    MessageBar { id: bar }

    function init() {
        Navigator.stack = stack
        Navigator.messageBar = bar
        stack.clear()
        stack.push(page, { label: "first" })
    }

    function cleanupTestCase() {
        Navigator.stack = null
        Navigator.messageBar = null
    }

    function test_pushPopAndBackToTheFirstPage() {
        compare(Navigator.canGoBack, false)
        Navigator.pop()
        compare(stack.depth, 1, "the first page is never popped")
        Navigator.push(page, { label: "second" })
        Navigator.push(page, { label: "third" })
        compare(stack.depth, 3)
        compare(Navigator.canGoBack, true)
        compare(stack.currentItem.label, "third")
        Navigator.replace(page, { label: "other" })
        compare(stack.depth, 3)
        compare(stack.currentItem.label, "other")
        Navigator.popToFirst()
        tryCompare(stack, "busy", false)
        compare(stack.depth, 1)
        compare(stack.currentItem.label, "first")
    }

    function test_withoutAStackNothingHappens() {
        Navigator.stack = null
        compare(Navigator.canGoBack, false)
        compare(Navigator.push(page, {}), null)
        Navigator.popToFirst()
        Navigator.stack = stack
        compare(stack.depth, 1)
    }

    function test_messageShowsForItsTimeThenHides() {
        Navigator.showMessage("Character creation wizard coming soon!", 300)
        compare(bar.text, "Character creation wizard coming soon!")
        tryCompare(bar, "showing", true)
        tryCompare(bar, "showing", false, 2000)
    }

    function test_aNewMessageReplacesTheOldOne() {
        Navigator.showMessage("first", 5000)
        Navigator.showMessage("second", 5000)
        compare(bar.text, "second")
        tryCompare(bar, "opacity", 1)
        mouseClick(bar)
        tryCompare(bar, "showing", false)
    }
}
