import QtQuick
import QtTest
import Tavrune
import Tavrune.Testing
import "atlas_campaign.js" as Atlas

// The location map sheet over games of "The Drowned Archive".
TestCase {
    id: testCase
    name: "LocationMapView"
    width: 720
    height: 640
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        LocationMapView { width: testCase.width; height: testCase.height }
    }

    function initTestCase() {
        verify(Atlas.install(TestFixture))
    }

    function openMap() {
        const view = createTemporaryObject(viewComponent, testCase)
        verify(view)
        waitForRendering(view)
        return view
    }

    function play(id) {
        const choice = TestFixture.choice(id)
        verify(choice, "choice " + id)
        GameControllerProvider.makeChoice(choice.index)
        compare(GameControllerProvider.lastError, "")
    }

    function roomNames(view) {
        const list = findChild(view, "roomList")
        const names = []
        for (let i = 0; i < list.count; ++i)
            names.push(list.itemAtIndex(i).Accessible.name)
        return names
    }

    function test_1_withoutAStoryThereIsNoMap() {
        const view = openMap()
        const empty = findChild(view, "noMapText")
        compare(empty.visible, true)
        compare(empty.text, "No map data available.")
        compare(findChild(view, "mapCanvas").visible, false)
    }

    function test_2_headerCountsRoomsAndTheFit() {
        verify(Atlas.startAt(TestFixture, "halls", "stair"))
        const view = openMap()
        compare(findChild(view, "exploredText").text, "1 / 3 Explored (33%)")
        compare(findChild(view, "mapChapterTitle").text, "Salt and Ledger")
        compare(roomNames(view), ["Ebb Stair, current location"])
        tryCompare(view, "hasFitted", true)

        play("down")
        compare(findChild(view, "exploredText").text, "2 / 3 Explored (66%)")
        compare(roomNames(view), ["Ebb Stair, explored", "Toll Hall, current location"])

        // The fit centred the narrow content: the current room is in view.
        const canvas = findChild(view, "mapCanvas")
        const model = findChild(view, "mapModel")
        const point = canvas.mapFromCanvas(model.currentPoint)
        verify(point.x > 0 && point.x < canvas.width, "x " + point.x)
        verify(point.y > 0 && point.y < canvas.height, "y " + point.y)
    }

    function test_3_repaintsOnlyForNewVisitsOrAnotherCurrentNode() {
        verify(Atlas.startAt(TestFixture, "halls", "stair"))
        const view = openMap()
        const model = findChild(view, "mapModel")
        const start = model.revision

        play("down")            // a new visit
        compare(model.revision, start + 1)
        play("wait")            // Toll Hall to itself: same visits, same node
        compare(GameControllerProvider.currentNodeId, "hall")
        compare(model.revision, start + 1)
        play("back")            // back to the stair: no new visit, another node
        compare(model.revision, start + 2)
        compare(roomNames(view), ["Ebb Stair, current location", "Toll Hall, explored"])
    }

    function test_4_diceThereThenPlainBackIsTwoWay() {
        verify(Atlas.startAt(TestFixture, "dice", "stair"))
        TestFixture.setRolls([15])
        play("leap")
        compare(GameControllerProvider.currentNodeId, "hall")
        const model = findChild(openMap(), "mapModel")
        compare(model.passageCount, 1)
        compare(model.passage(0), { from: "Ebb Stair", to: "Toll Hall", twoWay: true })
    }

    function test_5_plainBackExploredFirstIsOneWay() {
        verify(Atlas.startAt(TestFixture, "dice_back", "hall"))
        play("back")
        const model = findChild(openMap(), "mapModel")
        compare(model.passageCount, 1)
        compare(model.passage(0), { from: "Toll Hall", to: "Ebb Stair", twoWay: false })
    }

    function test_6_oneRoomStory() {
        verify(Atlas.startAt(TestFixture, "single", "a"))
        play("turn")
        const view = openMap()
        compare(findChild(view, "exploredText").text, "1 / 1 Explored (100%)")
        compare(roomNames(view), ["Ebb Stair, current location"])
        compare(findChild(view, "mapModel").passageCount, 0)
    }

    function test_7_noFitWhileTheCurrentRoomIsUnexplored() {
        verify(Atlas.startAt(TestFixture, "halls", "hall", ["stair"]))
        const view = openMap()
        waitForRendering(view)
        const canvas = findChild(view, "mapCanvas")
        compare(findChild(view, "mapModel").hasCurrentPoint, false)
        compare(view.hasFitted, false)
        compare(canvas.panX, 0)
        compare(canvas.panY, 0)
        compare(canvas.zoom, 1)
        compare(roomNames(view), ["Ebb Stair, explored"])
    }

    function test_8_panAndZoomStayAcrossNewStates() {
        verify(Atlas.startAt(TestFixture, "halls", "stair"))
        const view = openMap()
        tryCompare(view, "hasFitted", true)
        const canvas = findChild(view, "mapCanvas")
        const area = findChild(view, "mapPointer")
        const fittedX = canvas.panX

        mouseDrag(area, 300, 200, -60, 25)
        verify(canvas.panX < fittedX, "dragged left")
        const panned = Qt.point(canvas.panX, canvas.panY)
        for (let i = 0; i < 20; ++i)
            mouseWheel(area, 300, 200, 0, 120)
        compare(canvas.zoom, 2.5)
        const zoomed = Qt.point(canvas.panX, canvas.panY)

        play("down")
        compare(canvas.zoom, 2.5)
        compare(canvas.panX, zoomed.x)
        compare(canvas.panY, zoomed.y)
        verify(zoomed.x !== panned.x, "the wheel zooms around the pointer")

        for (let j = 0; j < 40; ++j)
            mouseWheel(area, 300, 200, 0, -120)
        compare(canvas.zoom, 0.4)
    }
}
