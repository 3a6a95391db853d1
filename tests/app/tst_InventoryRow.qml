import QtQuick
import QtTest
import Tavrune

// An inventory row with a long item name, at widths from a narrow sheet to a
// wide one: the name stays on one line and is cut with an ellipsis, while the
// weight and the "x{qty}" badge stay whole inside the row.
TestCase {
    id: testCase
    name: "InventoryRow"
    width: 1200
    height: 200
    visible: true
    when: windowShown

    Component {
        id: rowComponent
        InventoryRow {}
    }

    readonly property var longItem: ({
        name: "Tideward Reckoner's Brass-Bound Ledger of Debts Owed by Drowned Kings",
        weightText: "12.5 lbs",
        qtyText: "x12",
        description: "Heavy with salt.",
        picture: ""
    })

    // The item's rectangle in the row's coordinates.
    function box(row, item) {
        const at = item.mapToItem(row, 0, 0)
        return { left: at.x, right: at.x + item.width }
    }

    function test_longNameGivesWay_data() {
        return [
            { tag: "narrow", width: 260, cut: true },
            { tag: "sheet", width: 420, cut: true },
            { tag: "wide", width: 1180, cut: false },
        ]
    }

    function test_longNameGivesWay(data) {
        const row = createTemporaryObject(rowComponent, testCase, { modelData: longItem, width: data.width })
        verify(row)
        waitForRendering(row)
        const name = findChild(row, "itemName")
        const weight = findChild(row, "itemWeight")
        const badge = findChild(row, "qtyBadge")
        compare(name.lineCount, 1)
        compare(name.truncated, data.cut)
        const nameBox = box(row, name)
        const weightBox = box(row, weight)
        const badgeBox = box(row, badge)
        verify(nameBox.right <= weightBox.left, "the name ends before the weight")
        verify(weight.width >= weight.implicitWidth - 0.5, "the weight is whole")
        verify(weightBox.right <= badgeBox.left, "the weight ends before the badge")
        verify(badge.width >= badge.implicitWidth - 0.5, "the badge is whole")
        verify(badgeBox.right <= row.width, "the badge stays inside the row")
        // A short name keeps its natural width, the weight right after it.
        row.modelData = Object.assign({}, longItem, { name: "Rope" })
        waitForRendering(row)
        compare(name.truncated, false)
        verify(Math.abs(name.width - name.implicitWidth) < 1, "the name at its natural width")
    }
}
