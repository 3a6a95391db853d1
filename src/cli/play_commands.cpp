// The terminal player: lists campaigns and characters, plays and resumes games
// by script (--choose) or interactively.

#include <unistd.h>

#include <iostream>
#include <string>

#include "cli/cli_support.h"
#include "cli/terminal_output.h"
#include "services/campaign_storage_service.h"
#include "services/character_storage_service.h"
#include "services/name_keys.h"
#include "state/author_text.h"
#include "state/choice_presentation.h"
#include "state/game_controller.h"

namespace tavrune::cli {

namespace {

json::value orNull(const std::optional<std::string>& text) {
  return text ? json::value(*text) : json::value(nullptr);
}

// Builds the object that --json prints, also when a game failed to start. A missing campaign,
// chapter, player, roll or error becomes null, so a reader can rely on the keys being there.
json::object stateJson(const GameController& controller) {
  const GameState& state = controller.state();
  json::object out;
  out["in_game"] = state.isInGame;
  out["campaign"] =
      state.activeCampaign ? json::value(state.activeCampaign->id) : json::value(nullptr);
  out["chapter"] =
      state.activeChapter ? json::value(state.activeChapter->path) : json::value(nullptr);
  out["chapter_title"] =
      state.activeChapter ? json::value(state.activeChapter->title) : json::value(nullptr);
  out["node"] = state.currentNodeId;
  out["room"] = state.currentRoomName;
  out["description"] = state.resolvedDescription;
  out["illustration"] = state.illustrationAsset;
  out["moves"] = state.moves;
  out["score"] = state.score;
  json::array choices;
  // Lists locked choices too, told apart by "available". The position in this array is therefore
  // not the N of --choose #N, which counts available choices only.
  for (const auto& choice : *state.allCurrentChoices) {
    choices.push_back(json::object{{"id", choice.id},
                                   {"text", choice.text},
                                   {"type", choice.type},
                                   {"available", isAvailableIn(choice, state)}});
  }
  out["choices"] = std::move(choices);
  json::array visited;
  for (const auto& id : *state.visitedNodeIds) visited.emplace_back(id);
  out["visited"] = std::move(visited);
  out["player"] =
      state.playerState ? json::value(state.playerState->toJson()) : json::value(nullptr);
  if (state.lastRollOutcome) {
    const RollOutcome& roll = *state.lastRollOutcome;
    out["last_roll"] = json::object{{"natural_roll", roll.naturalRoll},
                                    {"modifier", roll.modifier},
                                    {"skill_bonus", roll.skillBonus},
                                    {"total", roll.total},
                                    {"success", roll.success}};
  } else {
    out["last_roll"] = nullptr;
  }
  out["error"] = orNull(controller.lastError());
  return out;
}

// to_string already writes the minus, so only zero and above get a sign: 3 gives "+3", 0 gives
// "+0", -2 gives "-2".
std::string signedNumber(std::int64_t value) {
  return (value >= 0 ? "+" : "") + std::to_string(value);
}

// Writes the whole sum on one line, for example "d20 11 +3 (strength) +2 (athletics) = 16 against
// DC 15: SUCCESS". Total and success are taken from the roll and not worked out again here. The
// choice must carry rollDetails, which is read unchecked; both callers test it first.
void printRoll(TerminalOutput& out, const Choice& choice, const RollOutcome& roll) {
  std::string line = "d20 " + std::to_string(roll.naturalRoll) + " " + signedNumber(roll.modifier) +
                     " (" + choice.rollDetails->attribute + ")";
  if (choice.rollDetails->skill) {
    line += " " + signedNumber(roll.skillBonus) + " (" + *choice.rollDetails->skill + ")";
  }
  line += " = " + std::to_string(roll.total) + " against DC " +
          std::to_string(choice.rollDetails->dc) + ": " + (roll.success ? "SUCCESS" : "FAILURE");
  out.raw("\n");
  out.paragraph({{"  "}}, {{line}});
}

// The description: the author's paragraphs, a blank line apart, with their
// emphasis.
void printDescription(TerminalOutput& out, const GameState& state) {
  const auto paragraphs = authorTextToRuns(situationText(state));
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out.raw("\n");
    StyledText body;
    for (const auto& run : paragraphs[i]) {
      body.push_back(
          StyledRun{run.text, (run.bold ? kBold : kPlain) | (run.italic ? kItalic : kPlain)});
    }
    out.paragraph(body);
  }
  out.raw(paragraphs.empty() ? "\n\n" : "\n");
}

void printNode(TerminalOutput& out, const GameController& controller) {
  const GameState& state = controller.state();
  const PlayerState* player = state.playerState.get();
  // The figures after the heading; on a terminal a line breaks only between them.
  StyledText heading{{"== " + locationTitle(state) + " ==", kBold}};
  // The gap and the figure are separate runs: only the figure is kept together, so "HP 7/12" stays
  // whole and the line may break at the gap before it.
  const auto figure = [&](const char* gap, std::string text) {
    heading.push_back({gap});
    heading.push_back({std::move(text), kKeepTogether});
  };
  if (player != nullptr) {
    figure("   ", "HP " + std::to_string(player->protagonist.health.current) + "/" +
                      std::to_string(player->protagonist.health.max));
    figure("  ", (state.activeCampaign ? state.activeCampaign->currencySymbol
                                       : std::string(kDefaultCurrencySymbol)) +
                     " " + std::to_string(player->wealth));
  }
  figure("   ", "moves " + std::to_string(state.moves));
  figure("  ", "score " + std::to_string(state.score));
  out.raw("\n");
  out.paragraph(heading);
  out.raw("\n");
  printDescription(out, state);

  // The count runs over locked cards as well, because interactive uses the typed number as an
  // index into allCurrentChoices. That works as long as choiceCards keeps the order of that list.
  int number = 0;
  for (const ChoiceCard& card : choiceCards(state)) {
    ++number;
    // A locked choice shows no number: it cannot be picked.
    const std::string numeral = std::to_string(number);
    // A locked card gets blanks as wide as its number, so the texts line up: 3 gives one blank, 12
    // gives two.
    const std::string lead =
        "  " + (card.available ? numeral : std::string(numeral.size(), ' ')) + ") ";
    const unsigned look = card.available ? kPlain : kDim;
    StyledText body{{card.text, look}};
    if (!card.caption.empty()) {
      // On a terminal the difficulty ("(DC 12)") is never split over two lines.
      const std::string caption = "  [" + card.caption + "]";
      // Searched from the end, so the last "(DC" counts. "  [strength (DC 12)]" splits into "
      // [strength " and "(DC 12)]"; the space stays in the first part, where the line may break.
      const std::size_t difficulty = caption.rfind(" (DC ");
      if (difficulty == std::string::npos) {
        body.push_back({caption, kDim});
      } else {
        body.push_back({caption.substr(0, difficulty + 1), kDim});
        body.push_back({caption.substr(difficulty + 1), kDim | kKeepTogether});
      }
    }
    if (!card.available) {
      // Wrapped, the lock reason gets a line of its own under the choice.
      body.push_back({(out.wraps() ? "\n(locked: " : "  (locked: ") + card.lockLine + ")", kDim});
    }
    out.paragraph({{lead, look}}, body);
  }
  if (controller.lastError()) {
    out.raw("\n");
    out.paragraph({{"  ! "}}, {{*controller.lastError()}});
  }
}

// Finds the --choose target among the available choices: an id, or #N (1-based).
const Choice* findChoice(const GameState& state, const std::string& wanted) {
  // Returns a pointer into the state's own list, so it is good only until the state changes;
  // playScript copies the choice before making it. With choices A (locked), B and C, "#2" means C,
  // while the number 2 on the interactive screen means B.
  const auto& available = *state.availableChoices;
  // A lone "#" is looked up as an id. Anything longer that starts with "#" is read as a position
  // and never as an id.
  if (wanted.size() > 1 && wanted.front() == '#') {
    const auto index = parseIntegerText(std::string_view(wanted).substr(1));
    if (!index || *index < 1 || static_cast<std::size_t>(*index) > available.size()) return nullptr;
    return &available[static_cast<std::size_t>(*index - 1)];
  }
  for (const auto& choice : available) {
    if (choice.id == wanted) return &choice;
  }
  return nullptr;
}

// Reads one answer per round until the player leaves. A refused answer goes back to the prompt
// without drawing the node again; a made choice sets redraw, and printNode then also shows an
// error the turn left behind, so a failed turn does not end the game.
int interactive(GameController& controller, TerminalOutput& out) {
  bool redraw = true;
  for (;;) {
    if (redraw) printNode(out, controller);
    redraw = false;
    out.raw("\n");
    out.prompt("Choose a number (q to leave): ");
    std::string line;
    // End of input counts as q, so Ctrl+D or a closed input leaves in the normal way instead of
    // prompting forever.
    if (!std::getline(std::cin, line)) line = "q";
    const std::string_view answer = trimBlanks(line);
    if (answer == "q" || answer == "Q") {
      controller.exitToMenu();
      if (controller.lastError()) {
        out.paragraph({{"  ! "}}, {{*controller.lastError()}});
        out.paragraph({{"Farewell."}});
        return kTurnFailed;
      }
      out.paragraph({{"Progress saved. Farewell."}});
      return kDone;
    }
    const auto number = parseIntegerText(answer);
    // The full list, locked choices included, to match the printed numbers; a locked one is turned
    // down below with its reason.
    const auto& all = *controller.state().allCurrentChoices;
    if (!number || *number < 1 || static_cast<std::size_t>(*number) > all.size()) {
      out.paragraph({{"  "}}, {{"Please enter the number of a choice."}});
      continue;
    }
    // A copy, so that printRoll can still use the choice after makeChoice has changed the state
    // that held it.
    const Choice choice = all[static_cast<std::size_t>(*number - 1)];
    if (!isAvailableIn(choice, controller.state())) {
      out.paragraph({{"  "}}, {{"That way is locked: " + lockReason(choice, controller.state())}});
      continue;
    }
    const auto outcome = controller.makeChoice(choice);
    if (outcome && choice.rollDetails) printRoll(out, choice, *outcome);
    redraw = true;
  }
}

// Makes the scripted choices, then prints the state; returns the exit code.
int playScript(GameController& controller, const std::vector<std::string>& choices, bool asJson,
               TerminalOutput& out) {
  // The first failure ends the script, but the state reached so far is still printed below.
  // Messages go to standard error, so standard output under --json holds nothing but the JSON
  // object.
  int code = kDone;
  for (const auto& wanted : choices) {
    // Looked up anew for each word, since ids and #N refer to the node that the choices before it
    // led to.
    const Choice* choice = findChoice(controller.state(), wanted);
    if (choice == nullptr) {
      std::cerr << "tavrune-cli: choice '" << wanted << "' is not available at node '"
                << controller.state().currentNodeId << "'\n";
      code = kChoiceUnavailable;
      break;
    }
    const Choice chosen = *choice;
    const auto outcome = controller.makeChoice(chosen);
    if (controller.lastError()) {
      std::cerr << "tavrune-cli: " << *controller.lastError() << "\n";
      code = kTurnFailed;
      break;
    }
    if (!asJson && outcome && chosen.rollDetails) printRoll(out, chosen, *outcome);
  }
  if (asJson) {
    std::cout << json::serialize(stateJson(controller)) << "\n";
  } else {
    printNode(out, controller);
  }
  return code;
}

// A start that stands but whose progress could not be saved says so and plays on.
void warnIfUnsaved(const GameController& controller) {
  if (controller.lastError()) std::cerr << "tavrune-cli: " << *controller.lastError() << "\n";
}

int playOrInteract(GameController& controller, const std::vector<std::string>& choices,
                   bool asJson) {
  TerminalOutput out = TerminalOutput::forStandardOutput();
  // Interactive play needs all three: no scripted choices, no --json and a terminal on standard
  // input. With piped input the node is printed once and the command returns instead of waiting
  // for answers.
  if (choices.empty() && !asJson && isatty(STDIN_FILENO) != 0) return interactive(controller, out);
  return playScript(controller, choices, asJson, out);
}

}  // namespace

// Works in a fixed order: read the options, find campaign, character and chapter, save the
// session, start the game, then hand over to playOrInteract. The two saves come only after all
// three are found, so a mistyped name returns before them.
int runPlay(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const auto campaignId = options.value("--campaign");
  const auto characterName = options.value("--character");
  const auto chapterWanted = options.value("--chapter");
  const auto choices = options.values("--choose");
  const auto seed = options.value("--seed");
  const bool asJson = options.flag("--json");
  // Comes after the options have been taken out, because positionals rejects whatever still starts
  // with two dashes. A new option must be read above this line.
  if (!options.positionals().empty()) throw UsageError("play takes no positional arguments");
  if (!campaignId) throw UsageError("play needs --campaign ID");
  if (!characterName) throw UsageError("play needs --character NAME");

  const Environment environment =
      makeEnvironment(arguments, seed ? std::optional(parseSeed(*seed)) : std::nullopt);
  CampaignStorageService campaigns(environment);
  CharacterStorageService characters(environment);

  // campaign and chapter point into this list, so it has to stay alive and unchanged until the
  // game has started.
  const auto installed = campaigns.loadAllInstalledCampaigns();
  const CampaignManifest* campaign = nullptr;
  for (const auto& candidate : installed) {
    if (candidate.id == *campaignId) {
      campaign = &candidate;
      break;
    }
  }
  // A second pass by key, which takes effect only when no id matched exactly. An exact id thus
  // wins over an earlier entry that merely shares its key; among entries with the same key the
  // first is taken.
  for (const auto& candidate : installed) {
    if (campaign == nullptr && campaignKey(candidate.id) == campaignKey(*campaignId))
      campaign = &candidate;
  }
  if (campaign == nullptr) {
    std::cerr << "tavrune-cli: no installed campaign has the id '" << *campaignId << "'\n";
    return kNotFound;
  }
  // Also guards the fallback to the first chapter further down, since front() on an empty list is
  // undefined.
  if (campaign->chapters.empty()) {
    std::cerr << "tavrune-cli: the campaign '" << campaign->id << "' has no chapters\n";
    return kNotFound;
  }

  // The character is picked as the roster does: by its roster key.
  std::optional<Protagonist> character;
  for (auto& candidate : characters.loadAllCharacters()) {
    if (rosterKey(candidate.name) == rosterKey(*characterName)) {
      character = std::move(candidate);
      break;
    }
  }
  if (!character) {
    std::cerr << "tavrune-cli: no character is named '" << *characterName << "'\n";
    return kNotFound;
  }

  // The chapter: the one asked for, else the one in progress, else the first.
  const ChapterManifest* chapter = nullptr;
  // An unknown chapter is an error and does not fall back to another one, so a typo cannot start
  // the wrong chapter.
  if (chapterWanted) {
    for (const auto& candidate : campaign->chapters) {
      if (candidate.id == *chapterWanted || candidate.path == *chapterWanted) {
        chapter = &candidate;
        break;
      }
    }
    if (chapter == nullptr) {
      std::cerr << "tavrune-cli: the campaign '" << campaign->id << "' has no chapter '"
                << *chapterWanted << "'\n";
      return kNotFound;
    }
  } else if (const CampaignProgressRecord* progress =
                 character->campaignProgress.find(campaign->id)) {
    // The record may name the chapter by path or by id, so both are compared. If neither matches,
    // chapter stays null and the first one is used.
    for (const auto& candidate : campaign->chapters) {
      if (candidate.path == progress->currentChapter || candidate.id == progress->currentChapter) {
        chapter = &candidate;
        break;
      }
    }
  }
  if (chapter == nullptr) chapter = &campaign->chapters.front();

  // The record that saveCharacter returns is used from here on, so session and game share the same
  // name. The last session is written before the start, and so even if the start then fails.
  const Protagonist saved = characters.saveCharacter(*character);
  characters.saveLastSession(saved.name, campaign->id);

  GameController controller(environment);
  controller.startCampaignWithCharacter(*campaign, *chapter, saved);
  // isInGame decides whether the start worked. An error with the game running is only a warning,
  // given by warnIfUnsaved.
  if (!controller.state().isInGame) {
    std::cerr << "tavrune-cli: "
              << controller.lastError().value_or("the campaign could not be started") << "\n";
    if (asJson) std::cout << json::serialize(stateJson(controller)) << "\n";
    return kNotFound;
  }
  warnIfUnsaved(controller);
  return playOrInteract(controller, choices, asJson);
}

// Takes neither campaign nor character: autoResumeLastSession finds both from the last session,
// such as the one runPlay saves. Once in the game it follows the same path as runPlay.
int runResume(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const auto choices = options.values("--choose");
  const auto seed = options.value("--seed");
  const bool asJson = options.flag("--json");
  if (!options.positionals().empty()) throw UsageError("resume takes no positional arguments");

  const Environment environment =
      makeEnvironment(arguments, seed ? std::optional(parseSeed(*seed)) : std::nullopt);
  GameController controller(environment);
  controller.autoResumeLastSession();
  if (!controller.state().isInGame) {
    std::cerr << "tavrune-cli: "
              << controller.lastError().value_or(
                     "there is no last session to resume (or its campaign or character is gone)")
              << "\n";
    if (asJson) std::cout << json::serialize(stateJson(controller)) << "\n";
    return kNotFound;
  }
  warnIfUnsaved(controller);
  return playOrInteract(controller, choices, asJson);
}

// No option is read, so any word after the command is refused. With no campaigns the output is
// "[]" and the exit code still 0.
int runCampaigns(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  if (!options.positionals().empty()) throw UsageError("campaigns takes no arguments");
  const Environment environment = makeEnvironment(arguments);
  json::array out;
  for (const auto& campaign : CampaignStorageService(environment).loadAllInstalledCampaigns()) {
    // Declared inside the loop because it is moved into the row, so the next campaign needs a
    // fresh one.
    json::array chapters;
    for (const auto& chapter : campaign.chapters) chapters.emplace_back(chapter.toJson());
    out.push_back(json::object{{"id", campaign.id},
                               {"title", campaign.title},
                               {"version", campaign.version},
                               {"path", campaign.path},
                               {"bundled", campaign.isBundled},
                               {"chapters", std::move(chapters)}});
  }
  std::cout << json::serialize(out) << "\n";
  return kDone;
}

int runCharacters(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  if (!options.positionals().empty()) throw UsageError("characters takes no arguments");
  const Environment environment = makeEnvironment(arguments);
  json::array out;
  for (const auto& character : CharacterStorageService(environment).loadAllCharacters()) {
    out.emplace_back(character.toJson());
  }
  std::cout << json::serialize(out) << "\n";
  return kDone;
}

}  // namespace tavrune::cli
