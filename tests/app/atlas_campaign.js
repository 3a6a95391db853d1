.pragma library

// "The Drowned Archive", a small campaign written into the test's documents
// folder for the map and progress tests. Its chapters:
//   halls      (1)  Ebb Stair -> Toll Hall <-> Salt Cellar, with milestones
//   dice       (2)  Ebb Stair reaches Toll Hall only by a dice roll; Toll Hall leads back plainly
//   dice_back  (3)  the same rooms, starting in Toll Hall
//   single     (14) two nodes in one room

function room(location, text, choices) {
    return { text: text, assets: { location: location }, choices: choices }
}

function go(id, target, flag) {
    const choice = { id: id, text: id, target_node: target }
    if (flag)
        choice.actions = [{ type: "SET_FLAG", key: flag, value: true }]
    return choice
}

const diceNodes = {
    stair: room("Ebb Stair", "A gap to leap.", [{
        id: "leap", text: "Leap", type: "roll",
        roll_details: { attribute: "dex", dc: 5, success_node: "hall", failure_node: "stair" }
    }]),
    hall: room("Toll Hall", "Across.", [go("back", "stair")])
}

const chapters = {
    halls: {
        chapter_title: "Salt and Ledger",
        starting_node: "stair",
        nodes: {
            stair: room("Ebb Stair", "Wet steps go down.", [go("down", "hall", "found_stair")]),
            hall: room("Toll Hall", "A hall of tolls.",
                       [go("back", "stair"), go("wait", "hall"), go("on", "cellar", "met_the_keeper")]),
            cellar: room("Salt Cellar", "Salt everywhere.",
                         [go("up", "hall"), go("listen", "cellar", "sealed_vault")])
        },
        milestones: {
            found_stair: { title: "Find the Stair", description: "Go down the ebb stair.", is_required: true },
            sealed_vault: { title: "The Sealed Vault", description: "Hear the water behind the tolls.",
                            is_required: true, is_secret: true, discovered_node: "hall" },
            side_door: { title: "Side Door", is_required: false }
        }
    },
    dice: { chapter_title: "Dice There", starting_node: "stair", nodes: diceNodes },
    dice_back: { chapter_title: "Plain Back", starting_node: "hall", nodes: diceNodes },
    single: {
        chapter_title: "One Room",
        starting_node: "a",
        nodes: {
            a: room("Ebb Stair", "Here.", [go("turn", "b")]),
            b: room("Ebb Stair", "Still here.", [go("turn", "a")])
        }
    }
}

const manifest = {
    id: "atlas",
    title: "The Drowned Archive",
    default_character: "hero.json",
    chapters: [
        { id: "halls", path: "halls", title: "Salt", number: 1 },
        { id: "dice", path: "dice", title: "Dice There", number: 2 },
        { id: "dice_back", path: "dice_back", title: "Plain Back", number: 3 },
        { id: "single", path: "single", title: "One Room", number: 14 }
    ]
}

// Writes the campaign with the fixture's writeFile; true when every file was written.
function install(fixture) {
    const folder = "Tavrune/campaigns/atlas/"
    let ok = fixture.writeFile(folder + "campaign.json", JSON.stringify(manifest))
    ok = fixture.writeFile(folder + "hero.json", JSON.stringify({
        name: "Mara", health: { current: 10, max: 10 }, attributes: { dexterity: 12 }
    })) && ok
    for (const id in chapters)
        ok = fixture.writeFile(folder + id + "/story.json", JSON.stringify(chapters[id])) && ok
    return ok
}

// Saves Mara with her progress in the campaign standing on the given node of
// the given chapter with the given visits, so that starting the campaign with
// her resumes exactly there.
function saveMara(fixture, chapter, node, visited) {
    return fixture.writeFile("Tavrune/characters/mara.json", JSON.stringify({
        name: "Mara",
        health: { current: 10, max: 10 },
        attributes: { dexterity: 12 },
        campaign_progress: {
            atlas: { current_chapter: chapter, current_node_id: node, visited_node_ids: visited }
        }
    }))
}

// Starts the campaign with Mara on that node; true when a game runs.
function startAt(fixture, chapter, node, visited) {
    return saveMara(fixture, chapter, node, visited || [node])
        && fixture.startCampaign("atlas", "Mara", chapter)
}
