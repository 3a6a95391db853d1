#pragma once

// The author's live preview: plays a campaign folder in the window while it is
// being written. It watches the folder (the folders themselves, since editors
// save by writing a new file and renaming it over the old one), waits for the
// writes to settle, checks the campaign as the campaign checker does and swaps
// the new story into the running game, keeping the player where they stand.
// A campaign that does not read or that has errors keeps the last good story
// playing and lists the findings instead. It also carries the author controls
// (go to a node, restart the chapter, set a flag, decide the next dice check).
//
// Outside a preview the QML singleton is an inactive session: every screen
// can ask it whether a preview runs.

#include <QtQml/qqmlregistration.h>

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <optional>
#include <set>

#include "models/campaign.h"
#include "models/character.h"
#include "services/environment.h"

class QQmlEngine;
class QJSEngine;

namespace tavrune {

class GameController;
class GameControllerProvider;

class PreviewSession : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool active READ active NOTIFY activeChanged)
  Q_PROPERTY(QString folder READ folder NOTIFY activeChanged)
  // The checker's errors and warnings of the last look at the folder, each a
  // map of file, node, choice, code, message and text (the checker's line).
  Q_PROPERTY(QVariantList errors READ errors NOTIFY findingsChanged)
  Q_PROPERTY(QVariantList warnings READ warnings NOTIFY findingsChanged)
  // What the last reload did to the player's place, when it moved them ("" otherwise).
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
  // The node ids of the story being played, and the flags it names, for the
  // author controls' completion.
  Q_PROPERTY(QStringList nodeIds READ nodeIds NOTIFY storyChanged)
  Q_PROPERTY(QStringList flagNames READ flagNames NOTIFY storyChanged)
  // "" (the die decides), "success" or "failure".
  Q_PROPERTY(QString forcedCheck READ forcedCheck NOTIFY forcedCheckChanged)
  // Raised whenever a picture of the folder changes, so pictures load anew.
  Q_PROPERTY(int pictureRevision READ pictureRevision NOTIFY pictureRevisionChanged)
  // How many times the folder was read since the preview opened.
  Q_PROPERTY(int reloads READ reloads NOTIFY reloaded)

 public:
  // A session that plays on the game's controller over environment (a
  // scratch documents folder: the preview saves its games like any other).
  PreviewSession(const Environment& environment, GameControllerProvider& game,
                 QObject* parent = nullptr);

  // The injected session, else an inactive one owned by the engine.
  static PreviewSession* create(QQmlEngine* engine, QJSEngine*);

  // The hero a campaign is played with; throws CampaignSourceError when
  // there is none (a character name that no one has).
  using HeroChooser = std::function<Protagonist(const CampaignManifest&)>;

  // Opens the campaign folder and starts its first chapter with the hero
  // chooseHero gives (once the campaign reads without errors; until then the
  // findings say why, and the game starts when the folder is fixed). False
  // with a readable reason when folder is no campaign folder at all, or when
  // its campaign reads and has no such hero.
  bool open(const QString& folder, HeroChooser chooseHero, QString* error = nullptr);
  // How long the folder must stay quiet before it is read again.
  void setSettleDelay(int milliseconds) { settle_.setInterval(milliseconds); }

  bool active() const { return controller_ != nullptr && !folder_.isEmpty(); }
  QString folder() const { return folder_; }
  QVariantList errors() const { return errors_; }
  QVariantList warnings() const { return warnings_; }
  QString notice() const { return notice_; }
  QStringList nodeIds() const { return nodeIds_; }
  QStringList flagNames() const { return flagNames_; }
  QString forcedCheck() const;
  int pictureRevision() const { return pictureRevision_; }
  int reloads() const { return reloads_; }

  // Author controls; they do nothing outside a preview.
  Q_INVOKABLE bool goToNode(const QString& id);
  Q_INVOKABLE void restartChapter();
  Q_INVOKABLE void setFlag(const QString& name, bool value);
  // "success", "failure", or anything else to let the die decide.
  Q_INVOKABLE void forceNextCheck(const QString& result);
  // Reads the folder now instead of waiting for the writes to settle.
  Q_INVOKABLE void reload();
  Q_INVOKABLE void dismissNotice();

 signals:
  void activeChanged();
  void findingsChanged();
  void noticeChanged();
  void storyChanged();
  void forcedCheckChanged();
  void pictureRevisionChanged();
  // After every reading of the folder, whatever it found.
  void reloaded();

 private:
  // An inactive session. Private: Qt 6.4 builds a singleton that can be
  // default-constructed that way, ignoring create().
  PreviewSession();

  // Watches the folder and every folder and file below it again (a file
  // replaced by a rename leaves the watch list) and returns whether a
  // picture (a file other than a JSON document) changed since the last scan.
  bool rescan();
  void scheduleReload();
  void setFindings(QVariantList errors, QVariantList warnings);
  void setNotice(const QString& notice);
  void updateStoryLists();
  // Follows each published state: the story's lists and a forced dice check
  // that a roll used up.
  void followState();

  Environment environment_;
  GameController* controller_ = nullptr;
  QString folder_;
  HeroChooser chooseHero_;
  std::optional<Protagonist> hero_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  // Modification time and size of every file below the folder at the last scan.
  QHash<QString, QPair<QDateTime, qint64>> files_;
  QVariantList errors_;
  QVariantList warnings_;
  QString notice_;
  QStringList nodeIds_;
  QStringList flagNames_;
  int pictureRevision_ = 0;
  int reloads_ = 0;
  QString lastForcedCheck_;
  // The story the lists were last gathered from, and what it gave.
  const void* listedStory_ = nullptr;
  QStringList storyNodes_;
  std::set<QString> storyFlags_;
};

}  // namespace tavrune
