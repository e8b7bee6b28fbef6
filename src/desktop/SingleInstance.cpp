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
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>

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

}  // namespace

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
  if (m_server) m_server->close();  // removes the socket file before the lock goes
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
  if (m_server) return true;
  if (m_socketPath.isEmpty() || !m_lock || !m_lock->isLocked()) return false;
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  // Starts beyond the ones served wait in the system's queue, not as descriptors of ours.
  m_server->setMaxPendingConnections(1);
  // We hold the lock, so a socket file that is there was left by a player that died.
  QLocalServer::removeServer(m_socketPath);
  if (!m_server->listen(m_socketPath)) {
    delete m_server;
    m_server = nullptr;
    return false;
  }
  connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::Serve);
  return true;
}

bool SingleInstance::HandOff(const QStringList& paths, int waitMs) {
  // Plain sockets rather than the toolkit's: a second start hands over before its application
  // object (and so any event loop) exists, and ends without ever starting the toolkit.
  const QByteArray address = QFile::encodeName(m_socketPath);
  sockaddr_un sa{};
  if (address.size() >= qsizetype(sizeof(sa.sun_path))) return false;
  sa.sun_family = AF_UNIX;
  std::memcpy(sa.sun_path, address.constData(), size_t(address.size()));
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
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (m_clients >= kMaxClients) {
      // Served starts are all still talking (or stalled): this one tries again shortly.
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++m_clients;
    socket->setReadBufferSize(qint64(kMaxMessage) + 4);
    // A start that has not sent its paths by then never will; its place goes to the next.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
    deadline->start(kClientMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this] { --m_clients; });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    // Everything may have come with the connection itself.
    if (socket->bytesAvailable() > 0) Read(socket);
  }
}

void SingleInstance::Read(QLocalSocket* socket) {
  if (socket->state() != QLocalSocket::ConnectedState || socket->bytesAvailable() < 4) return;
  quint32 size = 0;
  {
    QDataStream h(socket->peek(4));
    h >> size;
  }
  if (size > kMaxMessage) {
    socket->abort();
    return;
  }
  if (socket->bytesAvailable() < 4 + qint64(size)) return;
  socket->read(4);
  QDataStream s(socket->read(size));
  s.setVersion(QDataStream::Qt_6_0);
  QStringList paths;
  s >> paths;
  if (s.status() != QDataStream::Ok) {
    socket->abort();
    return;
  }
  // Read once: whatever else the start sends is not read again.
  disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
  emit Activated(paths);
  socket->putChar(kAck);
  socket->flush();
  socket->disconnectFromServer();
}
