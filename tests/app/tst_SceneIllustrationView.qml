import QtQuick
import QtTest
import Tavrune
import Tavrune.Testing

// The picture half of the story screen on the fixture campaign "old_mill",
// whose pictures are all missing: the yard names old_mill_gate.jpg, the mill
// race and its bend both map_room.png, the gallery a backslash path.
TestCase {
    id: testCase
    name: "SceneIllustrationView"
    when: windowShown
    visible: true
    width: 400
    height: 400

    Component {
        id: viewComponent

        SceneIllustrationView {
            width: 400
            height: 400
        }
    }

    function createView() {
        const view = createTemporaryObject(viewComponent, testCase)
        verify(view)
        waitForRendering(view)
        return view
    }

    // What the front layer shows: "empty", or the offline caption.
    function shown(view) {
        const empty = findChild(view.front, "emptyScenePanel")
        if (empty.visible)
            return "empty"
        const caption = findChild(view.front, "offlineCaption")
        return caption ? caption.text : "picture"
    }

    function move(choiceId) {
        GameControllerProvider.makeChoice(TestFixture.choice(choiceId).index)
        compare(GameControllerProvider.lastError, "")
    }

    function initTestCase() {
        verify(TestFixture.installCampaign("old_mill"))
    }

    function test_0_captionRule_data() {
        return [
            { tag: "folder and .jpg", reference: "/home/a/old_mill/old_mill_gate.jpg", caption: "OLD MILL GATE" },
            { tag: "only .jpg is removed", reference: "pictures/map_room.png", caption: "MAP ROOM.PNG" },
            { tag: "split at slashes only", reference: "art\\old_mill.jpg", caption: "ART\\OLD MILL" },
            { tag: "every .jpg", reference: "hall.jpg_2.jpg", caption: "HALL 2" },
            { tag: "no folder", reference: "well_top", caption: "WELL TOP" },
            { tag: "address", reference: "https://example.org/art/deep_well.jpg", caption: "DEEP WELL" },
            { tag: "all of Unicode", reference: "/x/straße_émile_ﬁn.jpg", caption: "STRASSE ÉMILE FIN" },
        ]
    }

    function test_0_captionRule(data) {
        const view = createView()
        compare(view.offlineCaption(data.reference), data.caption)
    }

    function test_1_noPictureShowsTheEmptyPanelOnly() {
        const view = createView()
        compare(view.reference, "")
        compare(shown(view), "empty")
        verify(!findChild(view.front, "sceneShading").visible)
        verify(!findChild(view.front, "scenePicture").visible)
    }

    function test_2_picturesFadeOnlyBetweenDifferentReferences() {
        const view = createView()
        verify(TestFixture.startCampaign("old_mill", "Wren"))
        // From no picture to a picture: swapped at once.
        verify(!view.fading)
        compare(view.front.opacity, 1)
        // The picture (here its offline panel) follows once a frame is out.
        tryVerify(() => shown(view) === "OLD MILL GATE")
        verify(findChild(view.front, "sceneShading").visible)
        const offline = findChild(view.front, "offlineScenePanel")
        verify(offline.visible)

        move("walk")  // map_room.png: another picture fades in over 600 ms
        verify(view.fading)
        tryVerify(() => shown(view) === "MAP ROOM.PNG")
        wait(300)
        verify(view.front.opacity > 0 && view.front.opacity < 1)
        tryCompare(view, "fading", false, 1000)
        compare(view.front.opacity, 1)

        const front = view.front
        move("downstream")  // the same picture: stays in place
        verify(!view.fading)
        verify(view.front === front)
        compare(shown(view), "MAP ROOM.PNG")

        move("back")  // the yard again: fades back to its picture
        verify(view.fading)
        tryVerify(() => shown(view) === "OLD MILL GATE")
        move("walk")
        move("gallery")  // a new picture while the last fade still runs
        tryVerify(() => shown(view) === "ART\\OLD MILL")
    }
}
