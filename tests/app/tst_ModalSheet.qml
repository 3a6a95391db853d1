import QtQuick
import QtQuick.Controls
import QtTest
import Tavrune

// The bottom sheet: its size on a 1000-high window, the ways it closes and
// the value it returns to the opener.
TestCase {
    id: testCase
    name: "ModalSheet"
    width: 1200
    height: 1000
    visible: true
    when: windowShown

    Component {
        id: smallContent
        Item {
            objectName: "smallContent"
            implicitHeight: 40
            signal closeSheet(var result)
            Button {
                objectName: "yesButton"
                text: "Yes"
                anchors.centerIn: parent
                onClicked: parent.closeSheet(true)
            }
        }
    }

    // What opens sheets in the keyboard tests.
    Button {
        id: opener
        objectName: "opener"
        text: "Open"
    }

    SignalSpy { id: finishedSpy; signalName: "finished" }

    function openSheet() {
        const sheet = ModalSheetHelper.openSheet(testCase, smallContent, {}, { name: "Test sheet" })
        verify(sheet)
        finishedSpy.target = sheet
        finishedSpy.clear()
        tryCompare(sheet, "opened", true, 2000)
        compare(sheet.reveal, 1)
        return sheet
    }

    function expectClosedWith(value) {
        tryCompare(finishedSpy, "count", 1, 2000)
        compare(finishedSpy.signalArguments[0][0], value)
    }

    function test_sizeOnA1000HighWindow() {
        const sheet = openSheet()
        compare(sheet.height, 990, "0.99 of the window, however small the content")
        compare(sheet.width, 720)
        compare(sheet.x, 240)
        compare(sheet.y, 10)
        compare(findChild(sheet.contentItem, "sheetContent").height, 990 - 8 - 4 - 8)
        compare(sheet.contentItem.Accessible.name, "Test sheet")
        compare(sheet.title, "Test sheet", "what a screen reader announces for the dialog")
        sheet.close()
        expectClosedWith(undefined)
    }

    function test_waysToDismiss_data() {
        return [
            { tag: "tap on the panel" },
            { tag: "tap on the barrier" },
            { tag: "drag down" },
            { tag: "escape" },
            { tag: "the handle pressed with the keyboard" },
        ]
    }

    function test_waysToDismiss(data) {
        const sheet = openSheet()
        const panel = sheet.contentItem
        if (data.tag === "tap on the panel") {
            mouseClick(panel, 60, 300)
        } else if (data.tag === "tap on the barrier") {
            mouseClick(testCase, 100, 5)
        } else if (data.tag === "drag down") {
            mouseDrag(panel, 60, 300, 0, 400, Qt.LeftButton, Qt.NoModifier, 10)
        } else if (data.tag === "escape") {
            keyClick(Qt.Key_Escape)
        } else {
            const handle = findChild(panel, "sheetDragHandle")
            compare(handle.Accessible.name, "Close")
            handle.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        }
        expectClosedWith(undefined)
    }

    function test_aSmallDragSpringsBack() {
        const sheet = openSheet()
        mouseDrag(sheet.contentItem, 60, 300, 0, 60, Qt.LeftButton, Qt.NoModifier, 10)
        compare(sheet.opened, true)
        compare(sheet.dragOffset, 0)
        sheet.close()
        expectClosedWith(undefined)
    }

    function test_contentReturnsAValueToTheOpener() {
        let settled = false
        let value = "unset"
        ModalSheetHelper.showTavruneModalSheet(testCase, smallContent, {})
            .then(result => { value = result; settled = true })
        let yes = null
        tryVerify(() => (yes = findChild(testCase.Overlay.overlay, "yesButton")) !== null, 2000)
        mouseClick(yes)
        tryVerify(() => settled, 2000)
        compare(value, true)
    }

    // Opened from the keyboard, the sheet puts the focus (with its ring) on
    // its first control; closed, it gives the focus back to the opener, ring
    // and all. Opened by a click, no ring shows on either.
    function test_focusGoesInAndBackToTheOpener_data() {
        return [
            { tag: "keyboard", reason: Qt.TabFocusReason, ring: true },
            { tag: "mouse", reason: Qt.MouseFocusReason, ring: false },
        ]
    }

    function test_focusGoesInAndBackToTheOpener(data) {
        testCase.forceActiveFocus()
        opener.forceActiveFocus(data.reason)
        const sheet = openSheet()
        const yes = findChild(sheet.contentItem, "yesButton")
        if (data.ring) {
            verify(yes.activeFocus, "the content's first control")
            verify(yes.visualFocus)
        } else {
            verify(sheet.activeFocus, "the sheet holds the keyboard")
        }
        keyClick(Qt.Key_Escape)
        expectClosedWith(undefined)
        tryVerify(() => opener.activeFocus, 2000)
        compare(opener.visualFocus, data.ring)
    }
}
