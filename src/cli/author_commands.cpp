// The author tools of tavrune-cli: check (the campaign checker) and walk (the
// random player with coverage).

#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "authoring/campaign_check.h"
#include "authoring/campaign_source.h"
#include "authoring/campaign_walk.h"
#include "cli/cli_support.h"

namespace tavrune::cli {

namespace {

// Gives zero a plus sign as well: 3 becomes "+3", 0 becomes "+0" and -2 stays "-2", since
// to_string already writes the minus.
std::string signedNumber(std::int64_t value) {
  return (value >= 0 ? "+" : "") + std::to_string(value);
}

// Rejects text that is not an integer, and negative values before the cast, which would turn -1
// into a huge count. Zero passes. The option's name is passed in so that the message can say which
// one was wrong.
std::uint64_t parseCount(const std::string& option, const std::string& text) {
  const auto value = parseIntegerText(text);
  if (!value || *value < 0) {
    throw UsageError(option + " needs a whole number of 0 or more, not '" + text + "'");
  }
  return static_cast<std::uint64_t>(*value);
}

// Findings come first, errors before warnings, then the odds of the dice checks; the closing
// totals are printed even when they are all 0.
void printCheckText(const CheckReport& report) {
  std::cout << "Checking \"" << report.campaignTitle << "\" (" << report.campaignId << ") with "
            << report.heroName << "\n";
  for (const auto& finding : report.errors) std::cout << "error: " << finding.toText() << "\n";
  for (const auto& finding : report.warnings) std::cout << "warning: " << finding.toText() << "\n";
  if (!report.checks.empty()) {
    std::cout << "\nDice checks (d20 + attribute modifier + skill bonus against DC, for "
              << report.heroName << "):\n";
    for (const auto& odds : report.checks) {
      std::cout << "  " << odds.file << ": node \"" << odds.node << "\", choice \"" << odds.choice
                << "\": " << odds.attribute << " " << signedNumber(odds.modifier);
      // odds.skill is empty for a check without a skill; the bonus is then left out rather than
      // shown as +0.
      if (odds.skill) std::cout << ", " << *odds.skill << " " << signedNumber(odds.skillBonus);
      // Each of the twenty faces is worth 5 percent, so 13 successful faces print as 65%.
      std::cout << ", DC " << odds.dc << ": " << odds.successfulFaces * 5 << "%\n";
    }
  }
  std::cout << "\n"
            << report.errors.size() << " error(s), " << report.warnings.size() << " warning(s), "
            << report.checks.size() << " dice check(s)\n";
}

// Shared by the death, stuck and failed-turn lists. An empty list prints nothing, not even its
// heading, and the choice and error appear just where a place has them.
void printPlaces(std::string_view heading, const std::vector<WalkPlace>& places) {
  if (places.empty()) return;
  std::cout << heading << ":\n";
  for (const auto& place : places) {
    std::cout << "  " << place.chapter << " node \"" << place.node << "\"";
    if (!place.choice.empty()) std::cout << ", choice \"" << place.choice << "\"";
    std::cout << ": " << place.count;
    if (!place.error.empty()) std::cout << " (" << place.error << ")";
    std::cout << "\n";
  }
}

void printWalkText(const CampaignManifest& campaign, const WalkReport& report) {
  // Formatted in its own stream because fixed and setprecision would stay set on std::cout. The
  // precision changes midway: 1.5 seconds and 2000.4 turns per second give "1.50 s, 2000 turns/s".
  std::ostringstream speed;
  speed << std::fixed << std::setprecision(2) << report.seconds << " s, "
        << std::setprecision(0) << report.turnsPerSecond() << " turns/s";
  std::cout << "Walked " << report.runs << " game(s) of \"" << campaign.title << "\" (seed "
            << report.seed << ", dice " << walkDiceName(report.dice) << "): " << report.turns
            << " turns in " << speed.str() << "\n";
  std::cout << "Completions " << report.completions << ", deaths " << report.deathCount()
            << ", stuck " << report.stuckCount() << ", cut off " << report.cutOff
            << ", failed turns " << report.failedTurns.size() << "\n";
  std::cout << "Game length: median " << report.medianGame << ", longest " << report.longestGame
            << " turns\n";
  printPlaces("Deaths", report.deaths);
  printPlaces("Stuck on a node with no available choice", report.stuck);
  printPlaces("Failed turns", report.failedTurns);
  std::cout << "Coverage:\n";
  for (const auto& chapter : report.chapters) {
    std::cout << "  " << chapter.chapter << " \"" << chapter.title << "\": nodes "
              << chapter.nodesVisited() << "/" << chapter.nodesTotal << ", choices "
              << chapter.choicesTaken() << "/" << chapter.choicesTotal << "\n";
    // Gaps are listed under the chapter's counts, so a chapter without any takes a single line.
    if (!chapter.unvisitedNodes.empty()) {
      std::cout << "    nodes never reached:";
      for (const auto& node : chapter.unvisitedNodes) std::cout << " " << node;
      std::cout << "\n";
    }
    if (!chapter.untakenChoices.empty()) {
      std::cout << "    choices never taken:";
      for (const auto& choice : chapter.untakenChoices) std::cout << " " << choice;
      std::cout << "\n";
    }
  }
}

}  // namespace

// A wrong number of targets throws UsageError out of this function, while a CampaignSourceError
// becomes kCannotRead. The report goes to std::cout and the failure text to std::cerr, so a script
// that reads the --json output does not get the message mixed into it.
int runCheck(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const auto character = options.value("--character");
  const bool asJson = options.flag("--json");
  const auto targets = options.positionals();
  if (targets.size() != 1) throw UsageError("check needs one campaign folder or id");

  const Environment environment = makeEnvironment(arguments);
  CheckReport report;
  try {
    const CampaignManifest campaign = loadAuthoringCampaign(environment, targets.front());
    const Protagonist hero = authoringHero(environment, campaign, character);
    report = checkCampaign(environment, campaign, hero);
  } catch (const CampaignSourceError& error) {
    std::cerr << "tavrune-cli: " << error.what() << "\n";
    return kCannotRead;
  }
  if (asJson) {
    std::cout << json::serialize(report.toJson()) << "\n";
  } else {
    printCheckText(report);
  }
  // Warnings alone still give kClean; an error is what turns the result into kProblemsFound.
  return report.errors.empty() ? kClean : kProblemsFound;
}

// Options left out keep the defaults of WalkOptions, except for the seed. A bad count or dice name
// throws UsageError before the campaign is loaded.
int runWalk(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  WalkOptions walk;
  if (const auto runs = options.value("--runs")) walk.runs = parseCount("--runs", *runs);
  if (const auto turns = options.value("--max-turns"))
    walk.maxTurns = parseCount("--max-turns", *turns);
  const auto seed = options.value("--seed");
  // Without --seed a new one is drawn for this call. printWalkText shows the seed the report
  // carries, which can be given back through --seed.
  walk.seed = seed ? parseSeed(*seed) : std::random_device{}();
  if (const auto dice = options.value("--dice")) {
    const auto mode = walkDiceFromName(*dice);
    if (!mode) throw UsageError("--dice needs random, succeed or fail, not '" + *dice + "'");
    walk.dice = *mode;
  }
  const auto character = options.value("--character");
  const bool asJson = options.flag("--json");
  const auto targets = options.positionals();
  if (targets.size() != 1) throw UsageError("walk needs one campaign folder or id");

  const Environment environment = makeEnvironment(arguments);
  // The text report needs the campaign's title, so printing happens inside the try block, unlike
  // in runCheck.
  try {
    const CampaignManifest campaign = loadAuthoringCampaign(environment, targets.front());
    const Protagonist hero = authoringHero(environment, campaign, character);
    const WalkReport report = walkCampaign(environment, campaign, hero, walk);
    if (asJson) {
      std::cout << json::serialize(report.toJson()) << "\n";
    } else {
      printWalkText(campaign, report);
    }
    return report.isClean() ? kClean : kProblemsFound;
  } catch (const CampaignSourceError& error) {
    std::cerr << "tavrune-cli: " << error.what() << "\n";
  } catch (const WalkError& error) {
    std::cerr << "tavrune-cli: the campaign cannot be played: " << error.what() << "\n";
  }
  // Reached from either handler: a campaign that cannot be loaded and one that cannot be played
  // share this result.
  return kCannotRead;
}

}  // namespace tavrune::cli
