import QtQuick
import QtTest
import Tavrune

// Scale follows hover and press (pressed wins), animated over 150 ms; a
// disabled control keeps 1.0 and the arrow cursor.
TestCase {
    id: testCase
    name: "GrowIconButton"
    width: 300
    height: 200
    visible: true
    when: windowShown

    Component {
        id: buttonComponent
        GrowIconButton {
            x: 100
            y: 60
            iconName: "menu_book"
            tooltip: "Story"
        }
    }

    SignalSpy { id: clickSpy; signalName: "clicked" }

    function createButton(properties) {
        mouseMove(testCase, 5, 5)
        const button = createTemporaryObject(buttonComponent, testCase, properties || {})
        verify(button)
        waitForRendering(button)
        return button
    }

    function test_hoverPressRelease() {
        const button = createButton()
        clickSpy.target = button
        compare(button.targetScale, 1.0)
        const hoveredAt = Date.now()
        mouseMove(button, button.width / 2, button.height / 2)
        // Animated, not jumped, and over about 150 ms.
        verify(button.scale < 1.15, "scale " + button.scale)
        compare(button.isHovered, true)
        compare(button.targetScale, 1.15)
        tryCompare(button, "scale", 1.15, 2000)
        verify(Date.now() - hoveredAt >= 140, "grew in " + (Date.now() - hoveredAt) + " ms")

        const patch = findChild(button, "growIconButtonPatch")
        compare(patch.visible, false, "no highlight on hover")
        mousePress(button, button.width / 2, button.height / 2)
        compare(button.targetScale, 0.95, "pressed wins over hovered")
        tryCompare(button, "scale", 0.95, 1000)
        tryCompare(patch, "opacity", 1, 1000)
        mouseRelease(button, button.width / 2, button.height / 2)
        compare(button.targetScale, 1.15, "still hovered after release")
        compare(clickSpy.count, 1)
        tryCompare(patch, "visible", false, 1000)

        mouseMove(testCase, 5, 5)
        tryCompare(button, "isHovered", false)
        compare(button.targetScale, 1.0)
        tryCompare(button, "scale", 1.0, 1000)
    }

    function test_disabledNeitherGrowsNorShrinks() {
        const button = createButton({ enabled: false })
        clickSpy.target = button
        clickSpy.clear()
        mouseMove(button, button.width / 2, button.height / 2)
        mousePress(button, button.width / 2, button.height / 2)
        compare(button.targetScale, 1.0)
        mouseRelease(button, button.width / 2, button.height / 2)
        compare(button.scale, 1.0)
        compare(clickSpy.count, 0)
    }

    function test_cursorShapes() {
        const enabled = createButton()
        const hover = findChild(enabled, "growIconButtonHover")
        verify(hover)
        compare(hover.cursorShape, Qt.PointingHandCursor)
        enabled.enabled = false
        compare(hover.cursorShape, Qt.ArrowCursor)
    }

    function test_accessibleNameIsTheTooltipAndKeyboardPresses() {
        const button = createButton({ objectName: "story" })
        clickSpy.target = button
        clickSpy.clear()
        const inner = findChild(button, "storyButton")
        compare(inner.Accessible.name, "Story")
        inner.forceActiveFocus(Qt.TabFocusReason)
        tryCompare(findChild(button, "growIconButtonPatch"), "opacity", 1, 1000)
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Return)
        compare(clickSpy.count, 2)
    }

    Component {
        id: portrait
        Rectangle { objectName: "portrait"; color: "red" }
    }

    function test_contentReplacesTheIcon() {
        const plain = createButton()
        verify(findChild(plain, "portrait") === null)
        const withPortrait = createButton({ content: portrait })
        verify(findChild(withPortrait, "portrait") !== null)
    }
}
