// tavrune-cli: the terminal front end of Tavrune.

#include <exception>
#include <iostream>
#include <map>
#include <string>

#include "cli/cli_support.h"

namespace {

constexpr const char* kUsage = R"(Usage: tavrune-cli [--documents DIR] [--bundle DIR] COMMAND [OPTIONS]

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
)";

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrune::cli;
  try {
    const Arguments arguments = parseGlobalOptions(argc, argv);
    const std::map<std::string, int (*)(const Arguments&)> commands = {
        {"campaigns", runCampaigns},
        {"characters", runCharacters},
        {"play", runPlay},
        {"resume", runResume},
    };
    if (arguments.command.empty() || arguments.command == "help" ||
        (arguments.rest.size() == 1 && (arguments.rest[0] == "--help" || arguments.rest[0] == "-h"))) {
      std::cout << kUsage;
      return arguments.command.empty() && arguments.rest.empty() ? kBadUsage : kDone;
    }
    const auto command = commands.find(arguments.command);
    if (command == commands.end()) throw UsageError("unknown command '" + arguments.command + "'");
    return command->second(arguments);
  } catch (const UsageError& error) {
    std::cerr << "tavrune-cli: " << error.what() << "\n\n" << kUsage;
    return kBadUsage;
  } catch (const std::exception& error) {
    std::cerr << "tavrune-cli: " << error.what() << "\n";
    return kNotFound;
  }
}
