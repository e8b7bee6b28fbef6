#include "desktop/SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr char kAck = 'k';

QByteArray Encode(const QStringList& paths) {
  QByteArray body;
  QDataStream s(&body, QIODevice::WriteOnly);
  s.setVersion(QDataStream::Qt_6_0);
  s << paths;
  QByteArray out;
  QDataStream h(&out, QIODevice::WriteOnly);
  h << quint32(body.size());
  return out + body;
}

// Waits until `fd` is ready for `events`, at most until `deadline`.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
    if (r > 0) return (p.revents & events) != 0;
    if (r == 0 || errno != EINTR) return false;
  }
}

// Closes the descriptor when the hand-off returns, whichever way.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The socket's address, or false when the path is too long for one.
bool Address(const QString& path, sockaddr_un& sa) {
  const QByteArray address = QFile::encodeName(path);
  sa = sockaddr_un{};
  if (address.size() >= qsizetype(sizeof(sa.sun_path))) return false;
  sa.sun_family = AF_UNIX;
  std::memcpy(sa.sun_path, address.constData(), size_t(address.size()));
  return true;
}

}  // namespace

// One start being served: its connection and what it has sent so far. Deleting it closes the
// connection (and stops the timer that cuts it when its time is up).
class SingleInstance::Client : public QObject {
 public:
  Client(int socket, QObject* parent)
      : QObject(parent), fd(socket), notifier(new QSocketNotifier(socket, QSocketNotifier::Read, this)) {}
  ~Client() override {
    notifier->setEnabled(false);
    ::close(fd);
  }
  // Stops reading at once and closes the connection when the event loop comes back.
  void Drop() {
    notifier->setEnabled(false);
    deleteLater();
  }
  const int fd;
  QSocketNotifier* const notifier;
  QByteArray received;
};

SingleInstance::SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent)
    : QObject(parent) {
  const QString folder = QFileInfo(dataFolder).canonicalFilePath().isEmpty()
                             ? QDir::cleanPath(dataFolder)
                             : QFileInfo(dataFolder).canonicalFilePath();
  m_lockPath = folder + QStringLiteral("/sonvale.lock");
  if (!runtimeFolder.isEmpty()) {
    // One socket per data folder; a hash keeps the name short enough for a socket address.
    const QString stem =
        runtimeFolder + QStringLiteral("/sonvale-") +
        QString::fromLatin1(
            QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    m_socketPath = stem + QStringLiteral(".sock");
    m_fallbackLockPath = stem + QStringLiteral(".lock");
  }
}

SingleInstance::~SingleInstance() {
  if (m_listenFd < 0) return;
  // The socket file goes before the lock does, so that no start finds a socket nobody serves.
  m_listener->setEnabled(false);
  ::close(m_listenFd);
  ::unlink(QFile::encodeName(m_socketPath).constData());
}

QString SingleInstance::UserRuntimeFolder() {
  const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // What the running user may do, a read-only mount included, which the mode bits do not show.
  if (!dir.isEmpty() && QFileInfo(dir).isDir() &&
      ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0)
    return dir;
  return PrivateFolder(QDir::tempPath() + QStringLiteral("/sonvale-") + QString::number(::getuid()));
}

QString SingleInstance::PrivateFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), S_IRWXU);  // an existing one is checked like a new one
  // Not followed: a link planted in a shared folder would put the socket where its maker chose.
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return QString();
  // Ours, so ours to close to everyone else (a umask or an older start may have left it open).
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(path.constData(), S_IRWXU) != 0) return QString();
  return ::access(path.constData(), W_OK | X_OK) == 0 ? folder : QString();
}

SingleInstance::Role SingleInstance::Claim(const QStringList& paths, int waitMs) {
  m_lock = std::make_unique<QLockFile>(m_lockPath);
  // 0: a lock is stale only when its process is gone, however long it has been held.
  m_lock->setStaleLockTime(0);
  const QDeadlineTimer deadline(waitMs);
  for (;;) {
    if (m_lock->tryLock(0)) {
      // Before the application object there is no event loop to listen with: Listen() follows.
      if (QCoreApplication::instance()) Listen();
      return Role::Primary;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
      // The data folder cannot hold a lock (read-only): the runtime folder holds it instead, so
      // that starts on this folder still find each other.
      if (!m_fallbackLockPath.isEmpty() && m_lock->fileName() != m_fallbackLockPath) {
        m_lockPath = m_fallbackLockPath;
        m_lock = std::make_unique<QLockFile>(m_lockPath);
        m_lock->setStaleLockTime(0);
        continue;
      }
      // Nowhere to hold it: nothing of this folder will be written by anyone, so the lock has
      // nothing to protect.
      m_lock.reset();
      return Role::Primary;
    }
    if (!m_socketPath.isEmpty() && HandOff(paths, int(deadline.remainingTime()))) return Role::HandedOff;
    // The holder may be starting (lock taken, socket not yet listening) or just ending.
    if (deadline.hasExpired()) return Role::Refused;
    QThread::msleep(50);
  }
}

bool SingleInstance::Listen() {
  // A plain socket with a notifier: the toolkit's local server would bring its whole network
  // library (and the Kerberos and proxy libraries below it) into every player's memory for this.
  if (m_listenFd >= 0) return true;
  sockaddr_un sa{};
  if (m_socketPath.isEmpty() || !m_lock || !m_lock->isLocked() || !Address(m_socketPath, sa)) return false;
  Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  if (socket.fd < 0) return false;
  // This user's alone from the start: the socket's file is made with the mode the socket has.
  if (::fchmod(socket.fd, S_IRUSR | S_IWUSR) != 0) return false;
  // We hold the lock, so a socket file that is there was left by a player that died.
  ::unlink(sa.sun_path);
  if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0 ||
      ::listen(socket.fd, kBacklog) != 0)
    return false;
  m_listenFd = std::exchange(socket.fd, -1);
  m_listener = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
  connect(m_listener, &QSocketNotifier::activated, this, &SingleInstance::Serve);
  return true;
}

bool SingleInstance::HandOff(const QStringList& paths, int waitMs) {
  // Plain sockets rather than the toolkit's: a second start hands over before its application
  // object (and so any event loop) exists, and ends without ever starting the toolkit.
  sockaddr_un sa{};
  if (!Address(m_socketPath, sa)) return false;
  const Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  if (socket.fd < 0) return false;
  // A local connect completes at once, or fails at once when nobody listens (or too many wait
  // already: the caller tries again).
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0) return false;
  const QDeadlineTimer deadline(std::max(waitMs, 100));
  const QByteArray message = Encode(paths);
  for (qsizetype sent = 0; sent < message.size();) {
    if (!WaitFor(socket.fd, POLLOUT, deadline)) return false;
    const ssize_t n =
        ::send(socket.fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
    if (n > 0) sent += n;
  }
  // The reply comes once the first has taken the paths, so they are in its list when we end.
  char c = 0;
  for (;;) {
    if (!WaitFor(socket.fd, POLLIN, deadline)) return false;
    const ssize_t n = ::recv(socket.fd, &c, 1, 0);
    if (n == 1) return c == kAck;
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) return false;
  }
}

void SingleInstance::Serve() {
  for (;;) {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE) {
        // No descriptor left to take the start with: the socket stays readable, so listen again
        // a little later rather than at once and for ever.
        constexpr int kRetryMs = 100;
        m_listener->setEnabled(false);
        QTimer::singleShot(kRetryMs, m_listener, [listener = m_listener] { listener->setEnabled(true); });
      }
      return;  // none waiting
    }
    if (m_clients >= kMaxClients) {
      // Served starts are all still talking (or stalled): this one tries again shortly.
      ::close(fd);
      continue;
    }
    ++m_clients;
    auto* client = new Client(fd, this);
    connect(client, &QObject::destroyed, this, [this] { --m_clients; });
    // A start that has not sent its paths by then never will; its place goes to the next.
    QTimer::singleShot(kClientMs, client, [client] { client->Drop(); });
    connect(client->notifier, &QSocketNotifier::activated, this, [this, client] { Read(client); });
  }
}

void SingleInstance::Read(Client* client) {
  // Only what the message declares is read (the size field, then its body), so that what one
  // start can make us hold stays below kMaxMessage.
  QByteArray& got = client->received;
  for (;;) {
    qsizetype whole = 4;
    if (got.size() >= 4) {
      const quint32 size = qFromBigEndian<quint32>(got.constData());
      if (size > kMaxMessage) return client->Drop();
      whole += qsizetype(size);
      got.reserve(whole);  // held as declared, not grown by doubling past it
    }
    if (got.size() == whole) break;
    char buffer[64 << 10];
    const ssize_t n =
        ::recv(client->fd, buffer, size_t(std::min<qsizetype>(whole - got.size(), sizeof buffer)), 0);
    if (n > 0) {
      got.append(buffer, n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;  // the rest comes later
    return client->Drop();                 // the start ended or failed before its message was whole
  }
  // Read once: whatever else the start sends is not read.
  QDataStream s(got.sliced(4));
  s.setVersion(QDataStream::Qt_6_0);
  QStringList paths;
  s >> paths;
  if (s.status() != QDataStream::Ok) return client->Drop();
  client->notifier->setEnabled(false);
  emit Activated(paths);
  ::send(client->fd, &kAck, 1, MSG_NOSIGNAL);
  client->Drop();  // closed once the reply is on its way
}
