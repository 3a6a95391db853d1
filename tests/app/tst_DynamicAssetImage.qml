import QtQuick
import QtTest
import Tavrune
import Tavrune.Testing

// Which references load and which end in the fallback.
TestCase {
    id: testCase
    name: "DynamicAssetImage"
    width: 200
    height: 200
    visible: true
    when: windowShown

    Component {
        id: imageComponent
        DynamicAssetImage { width: 120; height: 80 }
    }
    Component {
        id: customFallback
        Rectangle { objectName: "customFallback"; color: "purple" }
    }

    function create(path) {
        return createTemporaryObject(imageComponent, testCase, { path: path })
    }

    function test_referencesThatEndInTheFallback_data() {
        TestFixture.writeFile("not_a_picture.jpg", "plain text, not a picture")
        return [
            { tag: "empty", path: "", kind: "none" },
            { tag: "capital network scheme is a file path", path: "HTTP://example.invalid/a.jpg", kind: "none" },
            { tag: "missing asset", path: "assets/campaigns/nowhere/cover.jpg", kind: "asset" },
            { tag: "missing file", path: TestFixture.documentsPath + "/old_mill_gate.jpg", kind: "none" },
            { tag: "unreadable picture", path: TestFixture.documentsPath + "/not_a_picture.jpg", kind: "file" },
            { tag: "unreachable network picture", path: "http://127.0.0.1:9/nothing.jpg", kind: "network" },
        ]
    }

    function test_referencesThatEndInTheFallback(data) {
        const image = create(data.path)
        compare(image.sourceKind, data.kind)
        tryCompare(image, "showingFallback", true, 5000)
        const fallback = findChild(image, "defaultFallback")
        verify(fallback, "default fallback shown")
        compare(fallback.width, 120)
        compare(fallback.height, 80)
        if (data.kind === "none")
            compare(String(image.source), "", "no load attempt")
    }

    function test_picturesThatLoad_data() {
        return [
            { tag: "asset", path: "assets/characters/character.jpg", kind: "asset" },
            { tag: "file", path: TestFixture.dataPath + "/bundle/assets/characters/ser_aldric.jpg", kind: "file" },
        ]
    }

    function test_picturesThatLoad(data) {
        const image = create(data.path)
        compare(image.sourceKind, data.kind)
        tryCompare(image, "status", Image.Ready, 5000)
        compare(image.showingFallback, false)
        verify(findChild(image, "defaultFallback") === null)
    }

    // In a window that says when its first frame is out, nothing loads and
    // no fallback shows before then, nor while a resume is under way; both
    // follow once the frame is out and the resume done.
    Component {
        id: startingWindow
        Window {
            property bool firstFrameShown: false
            width: 200
            height: 200
            visible: true
            DynamicAssetImage { objectName: "picture"; width: 120; height: 80; path: "assets/characters/character.jpg" }
            DynamicAssetImage { objectName: "missing"; width: 120; height: 80; path: "" }
        }
    }

    function test_picturesWaitForTheWindowsFirstFrame() {
        const window = createTemporaryObject(startingWindow, testCase)
        const picture = findChild(window.contentItem, "picture")
        const missing = findChild(window.contentItem, "missing")
        wait(200)
        compare(picture.held, true)
        compare(String(findChild(picture, "dynamicAssetPicture").source), "", "nothing asked for")
        compare(missing.showingFallback, false)
        // A resume under way holds them too (it is asked for at that frame).
        GameControllerProvider.autoResumeLastSession()
        window.firstFrameShown = true
        compare(picture.held, true, "held while resuming")
        tryCompare(GameControllerProvider, "resuming", false)
        tryCompare(picture, "status", Image.Ready, 5000)
        compare(missing.showingFallback, true)
    }

    function test_givenFallbackReplacesTheDefault() {
        const image = createTemporaryObject(imageComponent, testCase, { path: "", fallback: customFallback })
        verify(findChild(image, "customFallback"))
        verify(findChild(image, "defaultFallback") === null)
    }

    // A file that is missing when the picture is made shows once it has
    // arrived with an installation and the library has been read anew.
    function test_aLatePictureShowsAfterTheLibraryIsRead() {
        const image = create(TestFixture.documentsPath + "/Tavrune/campaigns/lantern/cover.jpg")
        compare(image.sourceKind, "none")
        verify(TestFixture.installCampaign("lantern"))
        compare(image.sourceKind, "none", "nothing looks before a reason to")
        CampaignListProvider.invalidate()
        tryCompare(image, "sourceKind", "file", 5000)
        tryCompare(image, "status", Image.Ready, 5000)
        compare(image.showingFallback, false)
    }
}
