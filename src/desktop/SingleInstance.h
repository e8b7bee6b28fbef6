#pragma once
// One player per data folder. The first start holds a lock file beside the data and listens on a
// local socket in the user's runtime folder; a later start on the same folder hands its paths to
// the first through that socket and ends. A data folder that cannot hold the lock (read-only) has
// it in the runtime folder instead, and a runtime folder that is missing or read-only is replaced
// by a private folder of the temporary folder, so a second start never runs beside the first.
// Without any runtime folder the lock alone still keeps a second player from running (and so from
// writing the data files).

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;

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

  // The user's runtime folder ($XDG_RUNTIME_DIR) when it is a folder this user can write;
  // otherwise `<temporary folder>/sonvale-<uid>`, made (or closed to) 0700, when it is a real
  // folder (not a link) that belongs to this user; empty when neither is.
  static QString UserRuntimeFolder();
  // The second half of that rule: `folder` made when missing and kept only when it is a private
  // folder of this user; empty otherwise.
  static QString PrivateFolder(const QString& folder);

  // A running player serves at most this many starts at once; a start beyond them is turned away
  // at once (it tries again until its own wait ends).
  static constexpr int kMaxClients = 4;
  // Starts waiting to be served in the system's queue, beyond those served.
  static constexpr int kBacklog = 50;
  // How long a start has to send its paths once it is served.
  static constexpr int kClientMs = 3000;
  // The most a hand-off may hold, its size field excluded.
  static constexpr quint32 kMaxMessage = 4u << 20;
  QString SocketPath() const { return m_socketPath; }
  QString LockPath() const { return m_lockPath; }

 signals:
  // A later start on this folder: bring the window up and add these (absolute) paths.
  void Activated(const QStringList& paths);

 private:
  class Client;
  bool HandOff(const QStringList& paths, int waitMs);
  void Serve();
  void Read(Client* client);

  QString m_lockPath, m_socketPath;
  // Where the lock goes when the data folder cannot hold it; empty without a runtime folder.
  QString m_fallbackLockPath;
  int m_clients = 0;
  std::unique_ptr<QLockFile> m_lock;
  // The listening socket once Listen() succeeded, -1 before.
  int m_listenFd = -1;
  QSocketNotifier* m_listener = nullptr;
};
