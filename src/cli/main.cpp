// tavrune-cli: the terminal front end of Tavrune.

#include <exception>
#include <iostream>
#include <map>
#include <string>

#include "cli/cli_support.h"

namespace {

constexpr const char* kUsage =
    R"(Usage: tavrune-cli [--documents DIR] [--bundle DIR] COMMAND [OPTIONS]

Global options:
  --documents DIR   the user's documents folder (else TAVRUNE_DOCUMENTS_DIR, else the platform's)
  --bundle DIR      the folder that holds assets/ (default: the one beside the program)

Commands:
  campaigns                     list the installed campaigns as JSON
  characters                    list the character roster as JSON
  play --campaign ID --character NAME [--chapter ID_OR_PATH] [--choose X]... [--seed N] [--json]
                                start or resume a campaign, then make each choice
                                (X is a choice id, or #N for the N-th available choice);
                                without --choose on a terminal the game is interactive
  resume [--choose X]... [--seed N] [--json]
                                resume the last session, then make each choice

Campaign server (SERVER is --dev for http://localhost:8005, --server URL, or by
default TAVRUNE_CAMPAIGN_SERVER or the production address):
  serve DIR [--port 8005] [--host 127.0.0.1] [--rate BYTES_PER_SECOND]
                                serve every campaign folder under DIR as a campaign server
                                (--rate sends packages slowly, to watch download progress)
  catalog [SERVER]              the server's catalogue as JSON, with "installed" and "current"
  install ID [SERVER]           download and install a campaign as the store's "Install" does
  sync [SERVER]                 re-install every installed campaign whose version differs
  pack CAMPAIGN_DIR -o FILE.zip write the package the server would send
  publish DIR... -o SITE        check every campaign (DIR is a campaign folder or a folder of
                                them), then write SITE: a static campaign server for any web
                                server or CDN (catalogue, verified packages, covers); exit 0
                                published, 1 a campaign has errors (nothing written), 2 a
                                folder or the site cannot be used

Writing campaigns (PATH_OR_ID is a campaign folder or an installed campaign's id):
  check PATH_OR_ID [--character NAME] [--json]
                                report errors, warnings and the odds of every dice check;
                                exit 0 clean, 1 errors found, 2 cannot read the campaign
  walk PATH_OR_ID [--runs N] [--seed S] [--dice random|succeed|fail] [--max-turns T]
       [--character NAME] [--json]
                                play N random games (default 100, at most 1000 turns each) on a
                                temporary documents folder and report coverage; exit 0 when
                                every node was reached and no game got stuck, 1 otherwise,
                                2 when the campaign cannot be read or started
)";

}  // namespace

// Takes out the global options, looks up the command and returns its exit code unchanged. Commands
// may simply throw: the two handlers below turn exceptions into a message and a code.
int main(int argc, char** argv) {
  using namespace tavrune::cli;
  try {
    const Arguments arguments = parseGlobalOptions(argc, argv);
    const std::map<std::string, int (*)(const Arguments&)> commands = {
        {"campaigns", runCampaigns}, {"characters", runCharacters},
        {"play", runPlay},           {"resume", runResume},
        {"serve", runServe},         {"catalog", runCatalog},
        {"install", runInstall},     {"sync", runSync},
        {"pack", runPack},           {"publish", runPublish},
        {"check", runCheck},         {"walk", runWalk},
    };
    // Help is decided before the lookup, so "play --help" prints the usage without running play.
    // Only a lone word counts: with "play --json --help" the command itself runs and refuses
    // --help as an unknown option.
    if (arguments.command.empty() || arguments.command == "help" ||
        (arguments.rest.size() == 1 &&
         (arguments.rest[0] == "--help" || arguments.rest[0] == "-h"))) {
      std::cout << kUsage;
      // A bare call with no words gives 1. "--help" alone lands in rest, because it starts with a
      // dash, and gives 0.
      return arguments.command.empty() && arguments.rest.empty() ? kBadUsage : kDone;
    }
    const auto command = commands.find(arguments.command);
    if (command == commands.end()) throw UsageError("unknown command '" + arguments.command + "'");
    return command->second(arguments);
  } catch (const UsageError& error) {
    // UsageError derives from std::runtime_error, so its handler has to stand before the general
    // one, which would otherwise take it and return 2 without the usage.
    std::cerr << "tavrune-cli: " << error.what() << "\n\n" << kUsage;
    return kBadUsage;
  } catch (const std::exception& error) {
    // The 2 returned here equals both kNotFound and kCannotRead, so it fits the game commands and
    // the author tools alike.
    std::cerr << "tavrune-cli: " << error.what() << "\n";
    return kNotFound;
  }
}
