import QtQuick
import QtTest
import Tavrune
import Tavrune.Testing

// The cards that show what authors and players wrote — the library's campaign
// card, the roster card, the store's row and the progress sheet's summary and
// milestone cards — with long titles, author names, descriptions and character
// names, at widths from the narrowest window to a wide one. Every text stays
// inside its card (cut with an ellipsis or wrapped, a word too long for a line
// broken), and the badges and buttons stay whole inside the card, clear of
// every text.
TestCase {
    id: testCase
    name: "LongCardTexts"
    width: 1000
    height: 900
    visible: true
    when: windowShown

    readonly property string longTitle: "The Tideward Reckoner's Brass-Bound Ledger of Debts Owed by Drowned Kings"
    readonly property string longAuthor: "Ysolde Marchetti-Vanterpool of the Saltmarsh Cartographers' Guild"
    readonly property string longDescription: "A descent through flooded counting houses, sealed stairs and "
        + "strongrooms where the tide keeps the books, and every coin remembers the hand that spent it. "
        + "Bring rope, a lamp and a head for sums."
    // One word wider than any card: it can only be broken or cut.
    readonly property string longWord: "Unfathomablysaltencrustedcountinghousekeepersledgerbook"

    QuestProgressModel {
        id: progressModel
        provider: GameControllerProvider
    }

    Component {
        id: libraryCard
        // As the library lays it out.
        CampaignCard { height: 200; index: 0; chapterBadgeText: "1 of 12 Chapters" }
    }
    Component {
        id: rosterCard
        RosterCard { index: 0; campaign: null }
    }
    Component {
        id: storeRow
        CampaignStoreRow {
            index: 0
            key: "longtexts"
            coverUrl: ""
            installedAndCurrent: false
        }
    }
    Component {
        id: summaryCard
        QuestSummaryCard { progress: progressModel }
    }
    Component {
        id: milestoneCard
        MilestoneCard {}
    }

    // A downloaded campaign (so its card has an "Uninstall" badge) whose
    // titles are long, with a hero whose name and class are long too.
    function initTestCase() {
        const folder = "Tavrune/campaigns/longtexts/"
        verify(TestFixture.writeFile(folder + "campaign.json", JSON.stringify({
            id: "longtexts",
            title: longTitle,
            author: longAuthor,
            description: longDescription,
            default_character: "hero.json",
            chapters: [{ id: "one", path: "one", title: longTitle, number: 1 }]
        })))
        const hero = JSON.stringify({ name: "Marisande", health: { current: 10, max: 10 } })
        verify(TestFixture.writeFile(folder + "hero.json", hero))
        verify(TestFixture.writeFile("Tavrune/characters/marisande.json", hero))
        verify(TestFixture.writeFile(folder + "one/story.json", JSON.stringify({
            chapter_title: longTitle + " " + longWord,
            starting_node: "a",
            nodes: { a: { text: "Water.", assets: { location: "Stair" },
                          choices: [{ id: "wait", text: "Wait", target_node: "a" }] } },
            milestones: { m: { title: longTitle, description: longDescription, is_required: true } }
        })))
        verify(TestFixture.startCampaign("longtexts", "Marisande"))
        tryVerify(() => progressModel.campaignTitle === longTitle.toUpperCase())
    }

    function cards() {
        const hero = TestFixture.characterFromJson(JSON.stringify({
            name: "Ser Aldric " + longWord, "class": longTitle, level: 12,
            health: { current: 115, max: 115 },
            attributes: { strength: 18, dexterity: 14, constitution: 16, intelligence: 10, wisdom: 12, charisma: 8 }
        }))
        verify(hero, "the long-named hero reads")
        return [
            { tag: "library", component: libraryCard,
              properties: { campaign: TestFixture.campaign("longtexts") },
              texts: ["campaignTitle", "campaignAuthor", "campaignDescription"],
              whole: ["chapterBadge", "uninstallBadge"] },
            { tag: "roster", component: rosterCard, properties: { character: hero },
              texts: ["rosterName", "rosterClassLine"], whole: ["rosterHp"] },
            // Busy: the widest button, the progress line and its "Cancel".
            { tag: "store", component: storeRow,
              properties: { title: longTitle, byline: "by " + longAuthor,
                            description: longDescription + " " + longWord, busy: true },
              texts: ["storeTitle", "storeByline", "storeDescription"],
              whole: ["storeButton_longtexts", "cancelInstallButton"] },
            { tag: "summary", component: summaryCard, properties: {},
              texts: ["campaignTitle", "chapterTitle"], whole: ["chapterLabel", "requiredText"] },
            { tag: "milestone", component: milestoneCard,
              properties: { modelData: { title: longWord + " " + longTitle, text: longDescription + " " + longWord,
                                         badge: "Required (+50 pts)", badgeKind: "required",
                                         done: false, secret: false } },
              texts: ["milestoneTitle", "milestoneText"], whole: ["milestoneBadgeBox", "milestoneIcon"] },
        ]
    }

    function test_longTextsStayInside_data() {
        const rows = []
        for (const width of [320, 560, 900]) {
            for (const card of cards())
                rows.push(Object.assign({}, card, { tag: card.tag + " at " + width, width: width }))
        }
        return rows
    }

    // The item's rectangle in the card's coordinates.
    function box(card, item) {
        const at = item.mapToItem(card, 0, 0)
        return { left: at.x, top: at.y, right: at.x + item.width, bottom: at.y + item.height }
    }

    function overlaps(a, b) {
        return a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5
    }

    function isInside(inner, outer) {
        return inner !== null && (inner === outer || isInside(inner.parent, outer))
    }

    // Every showing text below item (Text and Label alike).
    function showingTexts(item, found) {
        if (!item.visible || item.opacity === 0)
            return found
        if (item.paintedWidth !== undefined && item.elide !== undefined && item.text !== "")
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            showingTexts(item.children[i], found)
        return found
    }

    function test_longTextsStayInside(data) {
        const card = createTemporaryObject(data.component, testCase,
                                           Object.assign({ width: data.width }, data.properties))
        verify(card)
        waitForRendering(card)
        const whole = data.whole.map(name => {
            const item = findChild(card, name)
            verify(item && item.visible, name + " is shown")
            return item
        })
        for (const name of data.texts) {
            const text = findChild(card, name)
            verify(text && text.visible && text.text !== "", name + " is shown")
            if (data.width === 320)
                verify(text.truncated || text.lineCount > 1, name + " is cut or wrapped: the test is long enough")
        }
        for (const text of showingTexts(card, [])) {
            const where = box(card, text)
            const name = text.objectName || text.text
            verify(text.paintedWidth <= text.width + 0.5,
                   name + " paints " + text.paintedWidth + " px in " + text.width)
            verify(where.left >= -0.5 && where.right <= card.width + 0.5, name + " stays inside the card")
            verify(where.bottom <= card.height + 0.5, name + " ends above the card's bottom")
            for (const item of whole) {
                if (!isInside(text, item))
                    verify(!overlaps(where, box(card, item)), name + " is clear of " + item.objectName)
            }
        }
        for (const item of whole) {
            const where = box(card, item)
            verify(item.width >= item.implicitWidth - 0.5, item.objectName + " is whole")
            verify(where.left >= -0.5 && where.right <= card.width + 0.5, item.objectName + " is inside the card")
            verify(where.bottom <= card.height + 0.5, item.objectName + " ends above the card's bottom")
        }
    }
}
