// Campaign server commands of tavrune-cli: the development server, the
// catalogue and what the store does with it, and package building.

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <string>

#include "authoring/dev_campaign_server.h"
#include "authoring/package_builder.h"
#include "authoring/site_publisher.h"
#include "cli/cli_support.h"
#include "cli/progress_line.h"
#include "services/api_config.h"
#include "services/campaign_catalog.h"
#include "services/campaign_storage_service.h"
#include "services/download_progress.h"

namespace tavrune::cli {

namespace {

// --dev picks the development server; --server URL names another production address.
ApiConfig serverConfig(OptionReader& options) {
  // Takes out --dev and --server, so a command has to call this before positionals, which would
  // refuse both. They are read together first so that giving both is noticed; with neither,
  // ApiConfig's own defaults apply.
  const bool development = options.flag("--dev");
  const auto server = options.value("--server");
  if (development && server) throw UsageError("give either --dev or --server, not both");
  ApiConfig config =
      server ? ApiConfig(*server, std::string(ApiConfig::kDevelopmentBaseUrl)) : ApiConfig();
  if (development) config.setUseProduction(false);
  return config;
}

}  // namespace

// Runs until SIGINT or SIGTERM arrives. Messages and the server's log lines go to standard error;
// standard output carries just the "port N" line, so a script can read the port from there.
int runServe(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const auto port = options.value("--port");
  const std::string host = options.value("--host").value_or("127.0.0.1");
  const auto rate = options.value("--rate");
  const auto folders = options.positionals();
  if (folders.size() != 1) throw UsageError("serve needs one folder of campaigns");
  // The default goes through the same parsing as a given value. Port 0 is accepted and by socket
  // convention asks for any free port; the number printed later comes from start, not from the
  // option.
  const auto portNumber = parseIntegerText(port.value_or("8005"));
  if (!portNumber || *portNumber < 0 || *portNumber > 65535)
    throw UsageError("--port needs a port number");
  const auto rateNumber = parseIntegerText(rate.value_or("0"));
  if (!rateNumber || *rateNumber < 0) throw UsageError("--rate needs a number of bytes per second");

  // Termination signals are taken by this thread with sigwait, so they are
  // blocked before the server starts its threads (which inherit the mask).
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  DevCampaignServer server(folders.front(),
                           [](std::string_view line) { std::cerr << line << std::endl; });
  server.setPackageRate(static_cast<std::uint64_t>(*rateNumber));
  const int bound = server.start(host, static_cast<int>(*portNumber));
  std::cerr << "Serving " << server.catalog().size() << " campaign(s) from " << folders.front()
            << " at " << server.baseUrl() << " (catalogue: " << server.baseUrl()
            << "/api/campaigns); Ctrl+C stops" << std::endl;
  // std::endl flushes; a piped standard output is buffered and would otherwise hold the line back
  // until the command ends.
  std::cout << "port " << bound << std::endl;
  int received = 0;
  // Blocks this thread while the server's threads do the work. Both signals stay blocked
  // afterwards, so a second Ctrl+C does not cut stop short.
  sigwait(&signals, &received);
  server.stop();
  return kDone;
}

// Joins the server's rows with the campaigns on disk through catalogRowKey. Each row is copied
// with the fields the server sent and gains "installed" and "current".
int runCatalog(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const ApiConfig config = serverConfig(options);
  if (!options.positionals().empty()) throw UsageError("catalog takes no positional arguments");
  const Environment environment = makeEnvironment(arguments);
  const CampaignStorageService campaigns(environment);
  const auto installed = installedVersions(campaigns.loadAllInstalledCampaigns());
  json::array out;
  for (const auto& entry : campaigns.fetchRemoteCatalog(config)) {
    json::object row = entry;
    row["installed"] = installed.contains(catalogRowKey(entry));
    row["current"] = isInstalledAndCurrent(entry, installed);
    out.emplace_back(std::move(row));
  }
  std::cout << json::serialize(out) << "\n";
  return kDone;
}

int runInstall(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const ApiConfig config = serverConfig(options);
  const auto ids = options.positionals();
  if (ids.size() != 1) throw UsageError("install needs one campaign id");
  const Environment environment = makeEnvironment(arguments);
  const CampaignStorageService campaigns(environment);

  const auto catalog = campaigns.fetchRemoteCatalog(config);
  const json::object* entry = nullptr;
  for (const auto& candidate : catalog) {
    // The word given matches by campaign key or by exact slug. The slug may be missing or not a
    // string, so both are tested before get_string.
    const json::value* slug = member(candidate, "slug");
    if (catalogRowKey(candidate) == campaignKey(ids.front()) ||
        (slug != nullptr && slug->is_string() && slug->get_string() == ids.front())) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    std::cerr << "tavrune-cli: the catalogue at " << config.baseUrl() << " has no campaign '"
              << ids.front() << "'\n";
    return kNotFound;
  }
  try {
    const CatalogInstallRequest request = installRequestFor(*entry);
    {
      // The inner block ends the progress line: the destructor calls finish before "Installed" is
      // printed. If the download throws, unwinding destroys progress before the handler runs, so
      // the error also starts on a new line.
      auto progress = ProgressLine::forStandardError();
      campaigns.downloadAndInstallCampaign(config, request.folderName, request.downloadUrl,
                                           progress.reporter(catalogTitle(*entry)), request.sha256);
    }
    std::cout << "Installed " << catalogTitle(*entry) << " into " << request.folderName << "\n";
    return kDone;
  } catch (const std::exception& error) {
    std::cerr << "Error: " << error.what() << "\n";
    return kNotFound;
  }
}

int runSync(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const ApiConfig config = serverConfig(options);
  if (!options.positionals().empty()) throw UsageError("sync takes no positional arguments");
  const Environment environment = makeEnvironment(arguments);
  const CampaignStorageService campaigns(environment);

  const auto catalog = campaigns.fetchRemoteCatalog(config);
  const auto installed = campaigns.loadAllInstalledCampaigns();
  json::array reinstalled;
  bool failed = false;
  auto progress = ProgressLine::forStandardError();
  // The callback reinstalls one campaign and reports success to autoSyncDivergentCampaigns. One
  // failure marks the whole run but does not hide the campaigns that succeeded: the list is still
  // printed, and the command then returns kNotFound.
  autoSyncDivergentCampaigns(catalog, installed, [&](const DivergentCampaign& campaign) {
    const bool done =
        campaigns.reinstallCampaign(config, campaign.folderName, campaign.downloadUrl,
                                    progress.reporter(campaign.folderName), campaign.sha256);
    // One ProgressLine serves all campaigns and is destroyed only at the end of the command, so
    // each campaign's line has to be ended by hand.
    progress.finish();
    if (done) {
      reinstalled.emplace_back(campaign.folderName);
    } else {
      failed = true;
    }
    return done;
  });
  std::cout << json::serialize(json::object{{"reinstalled", std::move(reinstalled)}}) << "\n";
  return failed ? kNotFound : kDone;
}

int runPack(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  // -o has to be read before positionals, which refuses only words with two dashes and would
  // return "-o" and its file as folders.
  const auto output = options.value("-o");
  const auto folders = options.positionals();
  if (folders.size() != 1 || !output)
    throw UsageError("pack needs a campaign folder and -o FILE.zip");
  writeCampaignPackage(folders.front(), *output);
  std::cout << "Wrote " << *output << "\n";
  return kDone;
}

// Returns the author tools' exit codes, not the player's. Log lines go to standard error as the
// work proceeds, and the summary to standard output after publishSite has returned.
int runPublish(const Arguments& arguments) {
  OptionReader options(arguments.rest);
  const auto output = options.value("-o");
  const auto sources = options.positionals();
  if (sources.empty() || !output) {
    throw UsageError("publish needs one or more campaign folders and -o SITE");
  }
  const Environment environment = makeEnvironment(arguments);
  std::vector<std::filesystem::path> folders(sources.begin(), sources.end());
  try {
    const PublishReport report = publishSite(
        environment, folders, *output, [](std::string_view line) { std::cerr << line << "\n"; });
    for (const auto& campaign : report.campaigns) {
      std::cout << "  " << campaign.slug << ": " << campaign.title << " ("
                << formatByteCount(campaign.packageBytes) << ", sha256 " << campaign.sha256
                << ")\n";
    }
    std::cout << "Published " << report.campaigns.size() << " campaign(s) into " << *output << ": "
              << report.filesWritten << " file(s) written, " << report.filesRemoved << " removed\n";
    return kDone;
  } catch (const PublishError& error) {
    std::cerr << "tavrune-cli: " << error.what() << "\n";
    // Problems in the campaigns themselves give 1; any other kind gives 2. Other standard
    // exceptions pass on to main, which also returns 2 unless they are a UsageError.
    return error.kind() == PublishError::Kind::Campaigns ? kProblemsFound : kCannotRead;
  }
}

}  // namespace tavrune::cli
