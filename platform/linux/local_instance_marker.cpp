#include "platform/linux/local_instance_marker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/linux/station_trace.h"

namespace {
constexpr QByteArrayView kRaiseRequest = "raise\n";
// "import <path>\n": a raise that carries a file. The path's bytes are percent-encoded, so a
// name holding a line end or bytes that are not UTF-8 arrives unchanged.
constexpr QByteArrayView kImportRequest = "import ";
constexpr QByteArrayView kRaised = "raised\n";
constexpr int kAnswerTimeoutMs = 3000;
// Longer than any encoded path; a client that sends more without a line end is dropped.
constexpr qint64 kMaxRequestBytes = 64 * 1024;

QByteArray RequestFor(const std::filesystem::path& file) {
    if (file.empty()) return kRaiseRequest.toByteArray();
    const std::string& bytes = file.native();
    return kImportRequest.toByteArray() +
           QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding() +
           '\n';
}

bool IsOwnPrivateDirectory(const std::filesystem::path& dir) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}
}  // namespace

std::filesystem::path DefaultRuntimeDir() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg == '/') {
        return xdg;
    }
    return PrivateRuntimeDir("/tmp/veltrin-" + std::to_string(::getuid()));
}

std::filesystem::path PrivateRuntimeDir(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsOwnPrivateDirectory(dir) ? dir : std::filesystem::path();
}

LocalInstanceMarker::LocalInstanceMarker(std::filesystem::path runtimeDir)
    : m_runtimeDir(std::move(runtimeDir)) {}

LocalInstanceMarker::~LocalInstanceMarker() {
    m_server.reset();
    if (m_lockFd >= 0) ::close(m_lockFd);
}

std::filesystem::path LocalInstanceMarker::LockPath(const std::string& markerName) const {
    return m_runtimeDir / (markerName + ".lock");
}

std::filesystem::path LocalInstanceMarker::SocketPath(const std::string& markerName) const {
    return m_runtimeDir / (markerName + ".socket");
}

bool LocalInstanceMarker::Claim(const std::string& markerName) {
    // Without a usable runtime directory the copy runs as the first, as Windows does when the
    // semaphore cannot be created for another reason than an existing name.
    if (m_runtimeDir.empty() || markerName.empty()) return true;
    const int fd =
        ::open(LockPath(markerName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_lockFd = fd;
    return true;
}

bool LocalInstanceMarker::RaiseRunningCopy(const std::string& markerName) {
    if (m_runtimeDir.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath(markerName).string()));
    if (!socket.waitForConnected(kAnswerTimeoutMs)) return false;
    socket.write(RequestFor(m_fileToPass));
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
    }
    if (socket.readLine() != kRaised) return false;
    m_filePassed = !m_fileToPass.empty();
    return true;
}

void LocalInstanceMarker::MarkMainWindow(const std::string& markerName) {
    if (m_runtimeDir.empty() || m_lockFd < 0) return;
    const QString path = QString::fromStdString(SocketPath(markerName).string());
    // Holding the lock makes any socket file left at this path a dead copy's: safe to replace.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) return;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                     [this] { AnswerRequests(); });
    m_server = std::move(server);
}

void LocalInstanceMarker::UnmarkMainWindow(const std::string&) {
    m_server.reset();
}

void LocalInstanceMarker::AnswerRequests() {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(client, &QLocalSocket::readyRead, client,
                         [this, client] { Answer(*client); });
    }
}

void LocalInstanceMarker::Answer(QLocalSocket& client) {
    if (!client.canReadLine()) {
        if (client.bytesAvailable() > kMaxRequestBytes) client.disconnectFromServer();
        return;
    }
    const QByteArray request = client.readLine();
    std::filesystem::path file;
    if (request.startsWith(kImportRequest) && request.endsWith('\n')) {
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(request.sliced(kImportRequest.size()).chopped(1));
        file = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // The two copies' working folders differ: only an absolute path names the same file.
        if (!file.is_absolute()) file.clear();
    }
    if (request != kRaiseRequest && file.empty()) {
        client.disconnectFromServer();
        return;
    }
    Trace("raised");
    if (m_raise) m_raise();
    client.write(kRaised.data(), kRaised.size());
    client.disconnectFromServer();
    if (!file.empty() && m_import) m_import(file);
}
