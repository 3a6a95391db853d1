/*
 * Keeps a running game in step with a campaign folder while its files are being edited. After open
 * has accepted the folder, file events restart a short timer, and its timeout runs reload, which
 * reads the manifest, runs the checker and hands the new story to the game controller. Problems
 * are published as findings, and a lost chapter or node as a notice. In the other direction, each
 * state the game publishes runs followState, which refreshes the node and flag lists and the
 * forced check. The commands that act on the game return at once while the session is not active.
 */
#include "app/preview/preview_session.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>
#include <set>

#include "app/game/game_controller_provider.h"
#include "app/support/injected_singleton.h"
#include "authoring/campaign_check.h"
#include "authoring/campaign_source.h"
#include "services/chapter_story.h"
#include "state/game_controller.h"

namespace tavrune {

namespace {

// Long enough to span the write, flush and rename of an editor's save; short
// enough that the preview follows the save at once.
constexpr int kDefaultSettleMs = 120;

QString fromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

QVariantMap findingMap(const CheckFinding& finding) {
  return {{QStringLiteral("file"), fromUtf8(finding.file)},
          {QStringLiteral("node"), fromUtf8(finding.node)},
          {QStringLiteral("choice"), fromUtf8(finding.choice)},
          {QStringLiteral("code"), fromUtf8(finding.code)},
          {QStringLiteral("message"), fromUtf8(finding.message)},
          {QStringLiteral("text"), fromUtf8(finding.toText())}};
}

QVariantList findingList(const std::vector<CheckFinding>& findings) {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(findings.size()));
  for (const auto& finding : findings) list.append(findingMap(finding));
  return list;
}

// The chapter of manifest that stands where `current` stood: the same path,
// else the same id, else none.
const ChapterManifest* sameChapter(const CampaignManifest& manifest,
                                   const ChapterManifest& current) {
  // Two passes, so that a path match late in the list beats an id match early in it. The result
  // points into manifest.chapters and is valid only as long as the manifest is.
  for (const auto& chapter : manifest.chapters) {
    if (chapter.path == current.path) return &chapter;
  }
  for (const auto& chapter : manifest.chapters) {
    if (chapter.id == current.id) return &chapter;
  }
  return nullptr;
}

}  // namespace

PreviewSession::PreviewSession() = default;

PreviewSession::PreviewSession(const Environment& environment, GameControllerProvider& game,
                               QObject* parent)
    : QObject(parent), environment_(environment), controller_(&game.controller()) {
  connect(&game, &GameControllerProvider::stateChanged, this, &PreviewSession::followState);
  // One timeout per start, so a quiet folder is not reloaded over and over.
  settle_.setSingleShot(true);
  settle_.setInterval(kDefaultSettleMs);
  connect(&settle_, &QTimer::timeout, this, &PreviewSession::reload);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &PreviewSession::scheduleReload);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &PreviewSession::scheduleReload);
}

PreviewSession* PreviewSession::create(QQmlEngine* engine, QJSEngine*) {
  // An injected session is found under an engine property named after the class.
  if (engine->property(staticMetaObject.className()).value<QObject*>() != nullptr) {
    return injectedSingleton<PreviewSession>(engine);
  }
  // Not a preview: the engine owns an inactive session.
  return new PreviewSession();
}

QString PreviewSession::forcedCheck() const {
  // An empty text means that no result is forced, as distinct from a forced failure.
  if (controller_ == nullptr || !controller_->forcedCheck()) return {};
  return *controller_->forcedCheck() ? QStringLiteral("success") : QStringLiteral("failure");
}

bool PreviewSession::open(const QString& folder, HeroChooser chooseHero, QString* error) {
  if (controller_ == nullptr || !chooseHero) return false;
  const QFileInfo info(folder);
  // Naming the manifest itself works too: "vault/campaign.json" opens the folder "vault".
  const QString root = info.isFile() && info.fileName() == QStringLiteral("campaign.json")
                           ? info.absolutePath()
                           : info.absoluteFilePath();
  if (!QFileInfo(root).isDir() || !QFileInfo(QDir(root).filePath("campaign.json")).isFile()) {
    if (error != nullptr) {
      *error = QStringLiteral("%1 is not a campaign folder: it holds no campaign.json").arg(folder);
    }
    return false;
  }
  chooseHero_ = std::move(chooseHero);
  // A hero asked for by name must exist; a campaign that does not read yet
  // is asked for its hero once it does.
  std::optional<CampaignManifest> manifest;
  try {
    manifest = loadAuthoringCampaign(environment_, root.toStdString());
  } catch (const CampaignSourceError&) {
  }
  if (manifest) {
    try {
      // The hero is chosen before folder_ is assigned, so a failing choice leaves the session on
      // the folder it had.
      hero_ = chooseHero_(*manifest);
    } catch (const std::exception& failure) {
      if (error != nullptr) *error = QString::fromUtf8(failure.what());
      return false;
    }
  }
  folder_ = QDir::cleanPath(root);
  emit activeChanged();
  // Fills files_ with a first snapshot and ignores the result. Otherwise the rescan inside reload
  // would take each picture for a new one and raise the picture revision at opening.
  rescan();
  reload();
  return true;
}

// Takes a snapshot of modification time and size per file, compares it with the previous one in
// files_, and watches the present paths anew. Returns whether a picture was added, changed or
// removed.
bool PreviewSession::rescan() {
  QHash<QString, QPair<QDateTime, qint64>> files;
  // The iterator yields only what lies below the folder, so the folder itself is listed here; its
  // watch is what reports files added at the top level.
  QStringList watched{folder_};
  QDirIterator it(folder_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo entry = it.fileInfo();
    // Editors' scratch and backup files come and go with every save.
    if (entry.fileName().startsWith(u'.') || entry.fileName().endsWith(u'~')) continue;
    // Directories are watched as well, since a new file has no watch of its own yet, but only
    // files enter the snapshot.
    watched.append(entry.absoluteFilePath());
    if (entry.isFile()) {
      files.insert(entry.absoluteFilePath(), {entry.lastModified(), entry.size()});
    }
  }
  bool pictureChanged = false;
  auto isPicture = [](const QString& path) {
    // Whatever is not JSON counts as a picture, whichever format it has.
    return !path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
  };
  for (auto it2 = files.cbegin(); it2 != files.cend(); ++it2) {
    const auto before = files_.constFind(it2.key());
    // A path absent from the old snapshot is new; one with another time or size was rewritten.
    if ((before == files_.cend() || before.value() != it2.value()) && isPicture(it2.key())) {
      pictureChanged = true;
    }
  }
  // Removed files appear only in the old snapshot, so the loop above cannot see them.
  for (auto it2 = files_.cbegin(); it2 != files_.cend(); ++it2) {
    if (!files.contains(it2.key()) && isPicture(it2.key())) pictureChanged = true;
  }
  files_ = std::move(files);

  // Saving by rename replaces the file, and the watcher drops a path whose file was renamed or
  // removed. Setting the watches again after each scan keeps such files watched.
  const QStringList stale = watcher_.files() + watcher_.directories();
  if (!stale.isEmpty()) watcher_.removePaths(stale);
  watcher_.addPaths(watched);
  return pictureChanged;
}

// With the default 120 ms, events at 0, 50 and 100 ms lead to a single reload at about 220 ms.
void PreviewSession::scheduleReload() {
  // Every event starts the wait again: the folder is read once it is quiet.
  settle_.start();
}

// Works in stages, each of which can end the reload with findings: read the manifest, choose a
// hero if there is none, run the checker, then start the game or replace its story. The controller
// is touched only in the last stage, so a campaign with errors leaves the running game as it was.
// Past the first test, the ways out emit reloaded.
void PreviewSession::reload() {
  if (!active()) return;
  // A direct call makes a pending wait needless; left running, it would reload a second time.
  settle_.stop();
  ++reloads_;
  // Comes before the reading below, so that the watches are in place and a save made during the
  // reading sets off another reload. It also lets pictures refresh while the manifest is broken.
  if (rescan()) {
    ++pictureRevision_;
    emit pictureRevisionChanged();
  }

  const std::string folder = folder_.toStdString();
  CampaignManifest manifest;
  try {
    manifest = loadAuthoringCampaign(environment_, folder);
  } catch (const std::exception& failure) {
    // The manifest itself does not read: nothing can be checked beyond it.
    CheckFinding finding{.code = "unreadable-document",
                         .message = failure.what(),
                         .file = "campaign.json"};
    setFindings({findingMap(finding)}, {});
    emit reloaded();
    return;
  }
  // Chosen once and kept for later reloads; it is still missing here if the manifest could not be
  // read in open.
  if (!hero_) {
    try {
      hero_ = chooseHero_(manifest);
    } catch (const std::exception& failure) {
      CheckFinding finding{.code = "unknown-character", .message = failure.what(),
                           .file = "campaign.json"};
      setFindings({findingMap(finding)}, {});
      emit reloaded();
      return;
    }
  }
  const CheckReport report = checkCampaign(environment_, manifest, *hero_);
  setFindings(findingList(report.errors), findingList(report.warnings));
  // The second test protects the calls to front() below, which need at least one chapter.
  if (!report.errors.empty() || manifest.chapters.empty()) {
    emit reloaded();
    return;
  }

  const GameState& state = controller_->state();
  // With no game under way there is no position to keep, so play starts at the first chapter.
  if (!state.isInGame || !state.activeChapter) {
    controller_->startCampaignWithCharacter(manifest, manifest.chapters.front(), *hero_);
    // An error text alone is not enough: it counts as a failed start only if the game is not
    // running afterwards.
    if (const auto& failure = controller_->lastError(); failure && !controller_->state().isInGame) {
      CheckFinding finding{.code = "cannot-start", .message = *failure,
                           .file = manifest.chapters.front().path};
      // The checker found no errors if this point is reached, so this one finding makes up the
      // whole error list, and its warnings stay.
      setFindings({findingMap(finding)}, warnings_);
    }
    emit reloaded();
    return;
  }

  const ChapterManifest* chapter = sameChapter(manifest, *state.activeChapter);
  const bool chapterKept = chapter != nullptr;
  if (!chapterKept) chapter = &manifest.chapters.front();
  // Copied before the story is replaced, because the notices name the node and chapter that were
  // left.
  const std::string leftNode = state.currentNodeId;
  const std::string leftChapter = state.activeChapter->title;
  try {
    auto text = readChapterStory(environment_, manifest, *chapter);
    // Thrown to the handler below, so a missing document is reported like one that does not parse.
    // In both cases replaceStory is not reached and the game keeps its story.
    if (!text) throw std::runtime_error("its story document is missing");
    auto story = std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text->text));
    const auto result = controller_->replaceStory(manifest, *chapter, story);
    // Tested first: when the chapter itself is gone, a message about its node would mislead.
    if (!chapterKept) {
      setNotice(QStringLiteral("Chapter \u201c%1\u201d is no longer in the campaign; playing \u201c%2\u201d from its start.")
                    .arg(fromUtf8(leftChapter), fromUtf8(chapter->title)));
    } else if (result == GameController::StoryReplacement::NodeRemoved) {
      setNotice(QStringLiteral("Node \u201c%1\u201d is no longer in the story; back at the chapter's start, \u201c%2\u201d.")
                    .arg(fromUtf8(leftNode), fromUtf8(controller_->state().currentNodeId)));
    } else {
      setNotice({});
    }
  } catch (const std::exception& failure) {
    // The checker read the same document a moment ago; a failure here means
    // it changed in between, and the next change reads it again.
    CheckFinding finding{.code = "unreadable-document",
                         .message = failure.what(),
                         .file = chapter->path + "/story.json"};
    setFindings({findingMap(finding)}, warnings_);
  }
  emit reloaded();
}

void PreviewSession::setFindings(QVariantList errors, QVariantList warnings) {
  // An edit that leaves the findings unchanged emits nothing, so the views bound to them are not
  // rebuilt.
  if (errors == errors_ && warnings == warnings_) return;
  errors_ = std::move(errors);
  warnings_ = std::move(warnings);
  emit findingsChanged();
}

void PreviewSession::setNotice(const QString& notice) {
  if (notice == notice_) return;
  notice_ = notice;
  emit noticeChanged();
}

void PreviewSession::dismissNotice() {
  setNotice({});
}

// Joins two sources: the nodes and flags named in the story, cached until the story object
// changes, and the flags the player holds, read at each call.
void PreviewSession::updateStoryLists() {
  const auto& story = controller_->state().story;
  if (story.get() != listedStory_) {
    // The story's own lists are gathered once per story, not once per turn.
    listedStory_ = story.get();
    storyNodes_.clear();
    storyFlags_.clear();
    // Finds each flag a condition mentions: "flags.lamp_lit && !flags.door_open" yields lamp_lit
    // and door_open.
    static const QRegularExpression flagTest(QStringLiteral("flags\\.([A-Za-z0-9_]+)"));
    auto collectConditions = [&](const std::string& condition) {
      auto matches = flagTest.globalMatch(fromUtf8(condition));
      while (matches.hasNext()) storyFlags_.insert(matches.next().captured(1));
    };
    auto collectActions = [&](const std::vector<GameAction>& actions) {
      for (const auto& action : actions) {
        // The type is compared without regard to case, and an action without a key names no flag.
        if (action.key && fromUtf8(action.type).compare(QStringLiteral("SET_FLAG"),
                                                        Qt::CaseInsensitive) == 0) {
          storyFlags_.insert(fromUtf8(*action.key));
        }
      }
    };
    if (story) {
      storyNodes_.reserve(static_cast<qsizetype>(story->nodes.size()));
      for (const auto& [id, node] : story->nodes) {
        storyNodes_.append(fromUtf8(id));
        for (const auto& segment : node.descriptionSegments) collectConditions(segment.condition);
        for (const auto& choice : node.choices) {
          for (const auto& condition : choice.conditions) collectConditions(condition);
          collectActions(choice.actions);
          // A choice with a roll can set flags on either outcome, so both lists are searched.
          if (choice.rollDetails) {
            collectActions(choice.rollDetails->successActions);
            collectActions(choice.rollDetails->failureActions);
          }
        }
      }
      storyNodes_.sort();
    }
  }
  // Works on a copy, so that flags held by the player do not stay in the cached story set after
  // the player has lost them.
  std::set<QString> flags = storyFlags_;
  if (const auto& player = controller_->state().playerState) {
    for (const auto& [name, value] : player->flags) flags.insert(fromUtf8(name));
  }
  // The set has already removed duplicates and sorted the names, so equal contents compare equal
  // below.
  QStringList flagNames(flags.begin(), flags.end());
  if (storyNodes_ != nodeIds_ || flagNames != flagNames_) {
    nodeIds_ = storyNodes_;
    flagNames_ = std::move(flagNames);
    emit storyChanged();
  }
}

// Runs at each published state, and so also notices when the controller has changed the forced
// check by itself. Comparing with the last announced value keeps the other states silent.
void PreviewSession::followState() {
  if (!active()) return;
  updateStoryLists();
  const QString forced = forcedCheck();
  if (forced != lastForcedCheck_) {
    lastForcedCheck_ = forced;
    emit forcedCheckChanged();
  }
}

bool PreviewSession::goToNode(const QString& id) {
  if (!active()) return false;
  const bool moved = controller_->goToNode(id.trimmed().toStdString());
  // A failed jump leaves the notice standing, since the position it speaks of has not changed.
  if (moved) setNotice({});
  return moved;
}

void PreviewSession::restartChapter() {
  if (!active()) return;
  controller_->resetGame();
  setNotice({});
}

void PreviewSession::setFlag(const QString& name, bool value) {
  const QString trimmed = name.trimmed();
  // Names are trimmed first, so one made up only of spaces is ignored as well.
  if (!active() || trimmed.isEmpty()) return;
  controller_->setFlag(trimmed.toStdString(), value);
}

void PreviewSession::forceNextCheck(const QString& result) {
  if (!active()) return;
  // Stays empty for a text other than the two below, which withdraws a forced result.
  std::optional<bool> forced;
  if (result == QStringLiteral("success")) forced = true;
  if (result == QStringLiteral("failure")) forced = false;
  if (forced == controller_->forcedCheck()) return;
  controller_->forceNextCheck(forced);
  // Recorded here so that followState does not announce the same value again at the next state.
  lastForcedCheck_ = forcedCheck();
  emit forcedCheckChanged();
}

}  // namespace tavrune
