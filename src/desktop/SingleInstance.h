#pragma once
// One player per data folder. The first start holds a lock file beside the data and listens on a
// local socket in the user's runtime folder; a later start on the same folder hands its paths to
// the first through that socket and ends. Without a runtime folder the lock alone still keeps a
// second player from running (and so from writing the data files).

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `runtimeFolder` empty: no socket, the lock alone.
  SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Role {
    Primary,    // this process holds the lock (and listens when it can)
    HandedOff,  // another player took the paths; this one ends
    Refused,    // another player holds the folder and could not be reached
  };
  // Takes the lock, or hands `paths` to the player that holds it, waiting at most `waitMs`.
  // Works before the application object exists (a second start then never starts the toolkit);
  // a Primary claimed that early listens once Listen() is called.
  Role Claim(const QStringList& paths, int waitMs = 2000);
  // Opens the socket of a Primary (again a no-op once it listens). False without one.
  bool Listen();

  // The user's runtime folder ($XDG_RUNTIME_DIR) when it is a folder; empty otherwise.
  static QString UserRuntimeFolder();
  QString SocketPath() const { return m_socketPath; }
  QString LockPath() const { return m_lockPath; }

 signals:
  // A later start on this folder: bring the window up and add these (absolute) paths.
  void Activated(const QStringList& paths);

 private:
  bool HandOff(const QStringList& paths, int waitMs);
  void Serve();

  QString m_lockPath, m_socketPath;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer* m_server = nullptr;
};
