#include "desktop/SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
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
#include <cerrno>
#include <cstring>

namespace {

// A hand-off is a few paths; anything bigger is not one of ours.
constexpr quint32 kMaxMessage = 4u << 20;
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
    const QByteArray id =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_socketPath =
        runtimeFolder + QStringLiteral("/sonvale-") + QString::fromLatin1(id) + QStringLiteral(".sock");
  }
}

SingleInstance::~SingleInstance() {
  if (m_server) m_server->close();  // removes the socket file before the lock goes
}

QString SingleInstance::UserRuntimeFolder() {
  const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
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
      // The folder cannot hold a lock (read-only): nothing here will be written by anyone, so the
      // lock has nothing to protect.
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
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < 4) return;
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
      emit Activated(paths);
      socket->putChar(kAck);
      socket->flush();
      socket->disconnectFromServer();
    });
  }
}
