#include "sftpworker.h"

#include "upload/sftpwire.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

void SocketCutter::arm(int socket, quint64 generation)
{
    const QMutexLocker lock(&mMutex);
    if (mSocket >= 0)
        ::close(mSocket);
    // A descriptor of our own for the same socket stays valid however libssh closes
    // its one, and shutting it down shuts down the socket under both.
    mSocket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    mSocketGeneration = generation;
    if (mSocket >= 0 && generation <= mCutUpTo)
        ::shutdown(mSocket, SHUT_RDWR);
}

void SocketCutter::disarm()
{
    const QMutexLocker lock(&mMutex);
    if (mSocket >= 0)
        ::close(mSocket);
    mSocket = -1;
}

void SocketCutter::cut(quint64 generation)
{
    const QMutexLocker lock(&mMutex);
    mCutUpTo = std::max(mCutUpTo, generation);
    if (mSocket >= 0 && mSocketGeneration <= generation)
        ::shutdown(mSocket, SHUT_RDWR);
}

bool SocketCutter::isCut(quint64 generation) const
{
    const QMutexLocker lock(&mMutex);
    return generation <= mCutUpTo;
}

qint64 SharedSource::read(char *data, qint64 size, QString &error)
{
    const QMutexLocker lock(&mMutex);
    if (!mDevice) {
        error = QStringLiteral("the transfer was stopped");
        return -1;
    }
    const qint64 got = mDevice->read(data, size);
    if (got < 0)
        error = mDevice->errorString();
    return got;
}

void SharedSource::release()
{
    const QMutexLocker lock(&mMutex);
    mDevice = nullptr;
}

namespace {

// Names a folder may list before the server is taken to be hostile.
constexpr int maximumNames = 100000;
// Prefers AES-GCM, which the processors of today run several times faster than the
// other ciphers; all of these are current and sound.
constexpr const char *cipherPreference = "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
                                         "aes128-ctr,aes192-ctr,aes256-ctr";
// Write requests in flight at once, as the SSH tools do: enough to keep a long line full.
constexpr int writesInFlight = 64;
constexpr qint64 progressInterval = 50; // milliseconds
constexpr qint64 maximumKeyFileSize = 64 * 1024;

QString knownHostsFile(const SftpLogin &login)
{
    return login.knownHostsFile.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts") : login.knownHostsFile;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

SftpResult failure(SftpError error, const QString &message)
{
    SftpResult result;
    result.error = error;
    result.message = message;
    return result;
}

bool toSocketAddress(const QHostAddress &address, quint16 port, sockaddr_storage &storage, socklen_t &size)
{
    std::memset(&storage, 0, sizeof storage);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        size = sizeof *in;
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, 16);
        size = sizeof *in6;
        return true;
    }
    return false;
}

// A connected, blocking TCP socket to the first address that answers within the time
// limit, armed in the cutter; -1 with the reason in error. The wait is sliced so that
// a cut is seen even before the connection exists.
int connectSocket(const QList<QHostAddress> &addresses, quint16 port, std::chrono::milliseconds timeout, SocketCutter &cutter,
                  quint64 generation, QString &error)
{
    QElapsedTimer clock;
    clock.start();
    for (const QHostAddress &address : addresses) {
        sockaddr_storage storage;
        socklen_t size = 0;
        if (!toSocketAddress(address, port, storage, size))
            continue;
        const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = systemError(errno);
            continue;
        }
        cutter.arm(fd, generation);
        int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&storage), size) == 0 ? 0 : errno;
        while (result == EINPROGRESS || result == EINTR) {
            const qint64 left = timeout.count() - clock.elapsed();
            if (left <= 0 || cutter.isCut(generation)) {
                result = ETIMEDOUT;
                break;
            }
            pollfd poller{fd, POLLOUT, 0};
            const int ready = ::poll(&poller, 1, int(std::min<qint64>(left, 200)));
            if (ready > 0) {
                socklen_t length = sizeof result;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
                    result = errno;
            } else if (ready < 0 && errno != EINTR) {
                result = errno;
            }
        }
        if (result == 0 && !cutter.isCut(generation)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // Requests and their answers are small and each waits for the other.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        cutter.disarm();
        ::close(fd);
        error = systemError(result);
        if (cutter.isCut(generation) || clock.elapsed() >= timeout.count())
            break;
    }
    if (error.isEmpty())
        error = QStringLiteral("no address to connect to");
    return -1;
}

QString fingerprintOf(ssh_key key)
{
    unsigned char *hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != SSH_OK)
        return QString();
    const QString fingerprint = HostKeyFingerprint::ofDigest(QByteArrayView(hash, qsizetype(length)));
    ssh_clean_pubkey_hash(&hash);
    return fingerprint;
}

// The fingerprint that the user's (or the system's) known_hosts holds for the host,
// preferring a key of the type the server showed; libssh tells only that it differs.
QString knownHostKey(const QByteArray &host, const QString &type, const QStringList &files)
{
    QString found;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (int lines = 0; lines < 100000 && !file.atEnd(); ++lines) {
            const QByteArray line = file.readLine(64 * 1024).trimmed();
            ssh_knownhosts_entry *entry = nullptr;
            if (line.isEmpty() || line.startsWith('#') || ssh_known_hosts_parse_line(host.constData(), line.constData(), &entry) != SSH_OK)
                continue;
            if (entry->publickey) {
                const QString fingerprint = fingerprintOf(entry->publickey);
                if (found.isEmpty() || QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(entry->publickey))) == type)
                    found = fingerprint;
            }
            ssh_knownhosts_entry_free(entry);
        }
    }
    return found;
}

// An encrypted key needs its passphrase: an OpenSSH key names its cipher ("none" when
// it is not encrypted), an older PEM key says ENCRYPTED in its header.
bool isEncryptedKey(const QByteArray &text)
{
    const QByteArray begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    const qsizetype start = text.indexOf(begin);
    if (start < 0)
        return text.contains("ENCRYPTED");
    const qsizetype end = text.indexOf("-----END", start + begin.size());
    const QByteArray body = QByteArray::fromBase64(text.mid(start + begin.size(), end - start - begin.size()));
    const QByteArray magic("openssh-key-v1\0", 15);
    if (!body.startsWith(magic) || body.size() < magic.size() + 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(body.constData() + magic.size());
    return body.mid(magic.size() + 4, length) != "none";
}

// libssh hands an encrypted key without a passphrase to this; without one the crypto
// library would ask for it on the terminal.
int refusePassphrase(const char *, char *, size_t, int, int, void *)
{
    return -1;
}

QString methodNames(int methods)
{
    QStringList names;
    if (methods & SSH_AUTH_METHOD_PUBLICKEY)
        names << QStringLiteral("public key");
    if (methods & SSH_AUTH_METHOD_PASSWORD)
        names << QStringLiteral("password");
    if (methods & SSH_AUTH_METHOD_INTERACTIVE)
        names << QStringLiteral("keyboard-interactive");
    if (methods & SSH_AUTH_METHOD_GSSAPI_MIC)
        names << QStringLiteral("Kerberos");
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

// Answers the server's prompts with the password, for servers that ask for it this way
// (a password checked by PAM, say). Prompts that echo are not asking for a password.
int interactivePassword(ssh_session session, const QByteArray &password)
{
    int result = ssh_userauth_kbdint(session, nullptr, nullptr);
    for (int round = 0; result == SSH_AUTH_INFO && round < 4; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            ssh_userauth_kbdint_getprompt(session, unsigned(i), &echo);
            ssh_userauth_kbdint_setanswer(session, unsigned(i), echo ? "" : password.constData());
        }
        result = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return result;
}

}

SftpWorker::SftpWorker(std::shared_ptr<SocketCutter> cutter)
    : mCutter(std::move(cutter))
{
}

SftpWorker::~SftpWorker()
{
    drop();
    // The worker is deleted as the last act of its thread. OpenSSL would free the
    // random generators it keeps per thread only once the thread is gone, after
    // QThread::wait() has returned, so a process that ends right after its session
    // could end before they are freed.
    OPENSSL_thread_stop();
}

void SftpWorker::report(quint64 generation, const SftpResult &result)
{
    if (!mCutter->isCut(generation))
        emit finished(generation, result);
}

bool SftpWorker::connected(quint64 generation, SftpResult &result) const
{
    if (mSftp && generation == mGeneration)
        return true;
    result = failure(SftpError::ConnectionLost, QStringLiteral("Not connected"));
    return false;
}

void SftpWorker::drop()
{
    if (!mSsh)
        return;
    // The socket goes first, so that nothing below can wait on the server.
    if (const int fd = ssh_get_fd(mSsh); fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    if (mSftp)
        sftp_free(mSftp);
    ssh_free(mSsh);
    mSftp = nullptr;
    mSsh = nullptr;
    mCutter->disarm();
}

void SftpWorker::connectToHost(quint64 generation, const QList<QHostAddress> &addresses, const SftpLogin &login,
                               std::chrono::milliseconds timeout)
{
    drop();
    mTimeout = timeout;
    SftpResult result = open(generation, addresses, login, timeout);
    if (result.error == SftpError::None) {
        const HostKey key = result.serverKey;
        result = authenticate(login);
        if (result.error == SftpError::None)
            result = startSftp();
        result.serverKey = key;
    }
    if (result.error != SftpError::None)
        drop();
    report(generation, result);
}

SftpResult SftpWorker::open(quint64 generation, const QList<QHostAddress> &addresses, const SftpLogin &login,
                            std::chrono::milliseconds timeout)
{
    const QString where = QStringLiteral("%1 port %2").arg(login.host).arg(login.port);
    QString reason;
    const int fd = connectSocket(addresses, login.port, timeout, *mCutter, generation, reason);
    if (fd < 0)
        return failure(SftpError::ConnectionFailed, QStringLiteral("Cannot connect to %1: %2").arg(where, reason));

    mSsh = ssh_new();
    mGeneration = generation;
    const QByteArray host = login.host.toUtf8();
    const QByteArray user = login.user.toUtf8();
    const QByteArray knownHosts = QFile::encodeName(knownHostsFile(login));
    const unsigned int port = login.port;
    const long seconds = long((timeout.count() + 999) / 1000);
    const int quiet = SSH_LOG_NOLOG;
    const bool no = false;
    socket_t socket = fd;
    ssh_options_set(mSsh, SSH_OPTIONS_LOG_VERBOSITY, &quiet);
    ssh_options_set(mSsh, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(mSsh, SSH_OPTIONS_PORT, &port);
    if (!user.isEmpty())
        ssh_options_set(mSsh, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(mSsh, SSH_OPTIONS_FD, &socket);
    ssh_options_set(mSsh, SSH_OPTIONS_TIMEOUT, &seconds);
    // The profile says where to go; a Host entry of ~/.ssh/config must not send the
    // files elsewhere.
    ssh_options_set(mSsh, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(mSsh, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    ssh_options_set(mSsh, SSH_OPTIONS_CIPHERS_C_S, cipherPreference);
    ssh_options_set(mSsh, SSH_OPTIONS_CIPHERS_S_C, cipherPreference);
    if (ssh_connect(mSsh) != SSH_OK) {
        return failure(SftpError::ConnectionFailed,
                       QStringLiteral("The SSH connection to %1 failed: %2").arg(where, QString::fromUtf8(ssh_get_error(mSsh))));
    }
    return checkHostKey(login);
}

SftpResult SftpWorker::checkHostKey(const SftpLogin &login)
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(mSsh, &key) != SSH_OK)
        return connectionFailure(QStringLiteral("The server showed no host key"));
    SftpResult result;
    result.serverKey.type = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
    result.serverKey.fingerprint = fingerprintOf(key);
    ssh_key_free(key);

    const QString where = login.port == 22 ? login.host : QStringLiteral("%1 port %2").arg(login.host).arg(login.port);
    const QString shown = result.serverKey.type + u' ' + result.serverKey.fingerprint;
    const QString trusted = HostKeyFingerprint::normalized(login.trustedHostKey);
    if (!trusted.isEmpty()) {
        if (trusted == result.serverKey.fingerprint)
            return result;
        result.expectedKey = trusted;
    } else {
        switch (ssh_session_is_known_server(mSsh)) {
        case SSH_KNOWN_HOSTS_OK:
            return result;
        case SSH_KNOWN_HOSTS_CHANGED:
            result.expectedKey = knownHostKey(login.port == 22 ? login.host.toUtf8() : QStringLiteral("[%1]:%2").arg(login.host).arg(login.port).toUtf8(),
                                              result.serverKey.type, {knownHostsFile(login), QStringLiteral("/etc/ssh/ssh_known_hosts")});
            break;
        default:
            result.error = SftpError::HostKeyUnknown;
            result.message = QStringLiteral("The host key of %1 is not known: %2").arg(where, shown);
            return result;
        }
    }
    result.error = SftpError::HostKeyChanged;
    result.message = QStringLiteral("WARNING: the host key of %1 has changed. It shows %2, but %3 is the key trusted for it. "
                                    "Someone may be listening in on the connection, or the host has a new key. Nothing was sent.")
                         .arg(where, shown, result.expectedKey);
    return result;
}

SftpResult SftpWorker::authenticate(const SftpLogin &login)
{
    if (ssh_userauth_none(mSsh, nullptr) == SSH_AUTH_SUCCESS)
        return {};
    const int methods = ssh_userauth_list(mSsh, nullptr);
    if (!login.keyFile.isEmpty() && (methods & SSH_AUTH_METHOD_PUBLICKEY)) {
        QFile file(login.keyFile);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maximumKeyFileSize) {
            return failure(SftpError::KeyFileUnreadable, QStringLiteral("Cannot read the key file %1: %2")
                                                             .arg(login.keyFile, file.isOpen() ? QStringLiteral("too large") : file.errorString()));
        }
        const QByteArray text = file.readAll();
        const QByteArray passphrase = login.passphrase.toUtf8();
        ssh_key key = nullptr;
        if (ssh_pki_import_privkey_base64(text.constData(), passphrase.isEmpty() ? nullptr : passphrase.constData(),
                                          refusePassphrase, nullptr, &key)
            != SSH_OK) {
            if (!isEncryptedKey(text))
                return failure(SftpError::KeyFileUnreadable, QStringLiteral("%1 is not a private key that can be used").arg(login.keyFile));
            return failure(SftpError::PassphraseNeeded, passphrase.isEmpty()
                                                           ? QStringLiteral("The key file %1 needs its passphrase").arg(login.keyFile)
                                                           : QStringLiteral("The passphrase of the key file %1 is wrong").arg(login.keyFile));
        }
        const int result = ssh_userauth_publickey(mSsh, nullptr, key);
        ssh_key_free(key);
        if (result == SSH_AUTH_SUCCESS)
            return {};
        if (result == SSH_AUTH_ERROR)
            return connectionFailure(QStringLiteral("Logging in failed"));
    }
    if (login.useAgent && (methods & SSH_AUTH_METHOD_PUBLICKEY) && !qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK")
        && ssh_userauth_agent(mSsh, nullptr) == SSH_AUTH_SUCCESS) {
        return {};
    }
    if (!login.password.isEmpty()) {
        const QByteArray password = login.password.toUtf8();
        if ((methods & SSH_AUTH_METHOD_PASSWORD) && ssh_userauth_password(mSsh, nullptr, password.constData()) == SSH_AUTH_SUCCESS)
            return {};
        if ((methods & SSH_AUTH_METHOD_INTERACTIVE) && interactivePassword(mSsh, password) == SSH_AUTH_SUCCESS)
            return {};
    }
    if (ssh_get_status(mSsh) & (SSH_CLOSED | SSH_CLOSED_ERROR))
        return connectionFailure(QStringLiteral("Logging in failed"));
    return failure(SftpError::AuthenticationFailed,
                   QStringLiteral("The server refused the login of %1 (it takes: %2)").arg(login.user, methodNames(methods)));
}

SftpResult SftpWorker::startSftp()
{
    mSftp = sftp_new(mSsh);
    if (!mSftp)
        return connectionFailure(QStringLiteral("The server offers no SFTP"));
    if (sftp_init(mSftp) != SSH_OK)
        return connectionFailure(QStringLiteral("The server offers no SFTP"));
    SftpResult result;
    char *home = sftp_canonicalize_path(mSftp, ".");
    result.home = QString::fromUtf8(home);
    ssh_string_free_char(home);
    return result;
}

SftpResult SftpWorker::connectionFailure(const QString &what) const
{
    const QString detail = mSsh ? QString::fromUtf8(ssh_get_error(mSsh)) : QString();
    return failure(SftpError::ConnectionLost, detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}

SftpResult SftpWorker::sftpFailure(const QString &what) const
{
    // A status the server sent is kept in the session; without one the connection
    // itself failed.
    const int status = mSftp ? mSftp->errnum : SSH_FX_OK;
    switch (status) {
    case SSH_FX_OK:
        return connectionFailure(what);
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        return failure(SftpError::NoSuchFile, what + QStringLiteral(": no such file or folder"));
    case SSH_FX_PERMISSION_DENIED:
        return failure(SftpError::PermissionDenied, what + QStringLiteral(": permission denied"));
    case SSH_FX_FILE_ALREADY_EXISTS:
        return failure(SftpError::Failure, what + QStringLiteral(": it exists already"));
    default:
        return failure(SftpError::Failure, what + QStringLiteral(": the server refused (SFTP status %1)").arg(status));
    }
}

void SftpWorker::makeDir(quint64 generation, const QByteArray &path)
{
    SftpResult result;
    if (connected(generation, result)) {
        mSftp->errnum = SSH_FX_OK;
        if (sftp_mkdir(mSftp, path.constData(), 0755) != SSH_OK)
            result = sftpFailure(QStringLiteral("Cannot make the folder %1").arg(QString::fromUtf8(path)));
    }
    report(generation, result);
}

void SftpWorker::stat(quint64 generation, const QByteArray &path)
{
    SftpResult result;
    if (connected(generation, result)) {
        mSftp->errnum = SSH_FX_OK;
        if (sftp_attributes attributes = sftp_stat(mSftp, path.constData())) {
            result.remoteFile.exists = true;
            result.remoteFile.isDirectory = attributes->type == SSH_FILEXFER_TYPE_DIRECTORY;
            if (attributes->flags & SSH_FILEXFER_ATTR_SIZE)
                result.remoteFile.size = qint64(attributes->size);
            sftp_attributes_free(attributes);
        } else {
            result = sftpFailure(QString::fromUtf8(path));
        }
    }
    report(generation, result);
}

void SftpWorker::list(quint64 generation, const QByteArray &path)
{
    SftpResult result;
    if (connected(generation, result)) {
        mSftp->errnum = SSH_FX_OK;
        sftp_dir folder = sftp_opendir(mSftp, path.constData());
        if (!folder) {
            result = sftpFailure(QStringLiteral("Cannot list %1").arg(QString::fromUtf8(path)));
        } else {
            while (sftp_attributes entry = sftp_readdir(mSftp, folder)) {
                const QString name = QString::fromUtf8(entry->name);
                sftp_attributes_free(entry);
                if (name != u"." && name != u"..")
                    result.names.append(name);
                if (result.names.size() > maximumNames)
                    break;
            }
            if (!sftp_dir_eof(folder))
                result = sftpFailure(QStringLiteral("Cannot list %1").arg(QString::fromUtf8(path)));
            sftp_closedir(folder);
        }
    }
    report(generation, result);
}

void SftpWorker::put(quint64 generation, SharedSource &source, const QByteArray &remotePath, qint64 offset)
{
    SftpResult result;
    if (connected(generation, result))
        result = send(generation, source, remotePath, offset);
    report(generation, result);
}

namespace {

// Reads exactly size bytes of the channel; false when the connection ended, failed or
// stayed silent for the time limit.
bool readExactly(ssh_channel channel, char *data, quint32 size, std::chrono::milliseconds timeout)
{
    quint32 done = 0;
    while (done < size) {
        const int got = ssh_channel_read_timeout(channel, data + done, size - done, 0, int(timeout.count()));
        if (got <= 0)
            return false;
        done += quint32(got);
    }
    return true;
}

std::optional<SftpWire::Status> readStatus(ssh_channel channel, std::chrono::milliseconds timeout)
{
    char prefix[4];
    if (!readExactly(channel, prefix, 4, timeout))
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(prefix);
    if (size == 0 || size > SftpWire::maximumStatusSize)
        return std::nullopt;
    QByteArray packet(qsizetype(size), Qt::Uninitialized);
    if (!readExactly(channel, packet.data(), size, timeout))
        return std::nullopt;
    return SftpWire::parseStatus(packet);
}

bool writeAll(ssh_channel channel, const char *data, qsizetype size)
{
    return ssh_channel_write(channel, data, uint32_t(size)) == int(size);
}

}

SftpResult SftpWorker::send(quint64 generation, SharedSource &source, const QByteArray &remotePath, qint64 offset)
{
    const QString remoteName = QString::fromUtf8(remotePath);
    mSftp->errnum = SSH_FX_OK;
    const int flags = O_WRONLY | O_CREAT | (offset == 0 ? O_TRUNC : 0);
    sftp_file remote = sftp_open(mSftp, remotePath.constData(), flags, 0644);
    if (!remote)
        return sftpFailure(QStringLiteral("Cannot store %1").arg(remoteName));
    const QByteArrayView handle(reinterpret_cast<const char *>(ssh_string_data(remote->handle)), qsizetype(ssh_string_len(remote->handle)));

    // One buffer holds a whole request, so that each goes out in as few SSH packets as
    // it can; the data is read into it behind the request's head, whose size is fixed.
    const qsizetype headSize = SftpWire::writeRequestHead(0, handle, 0, 0).size();
    QByteArray request(headSize + SftpWire::maximumWriteSize, Qt::Uninitialized);
    QHash<quint32, qint64> inFlight; // request id -> bytes
    qint64 position = offset;
    qint64 taken = offset;
    QString readError;
    bool endOfFile = false;
    SftpResult result;
    // The first bytes the server takes are told at once, then at most every interval:
    // a file sent within one interval still shows that it moved.
    QElapsedTimer lastProgress;
    while (!inFlight.isEmpty() || (!endOfFile && result.error == SftpError::None)) {
        while (!endOfFile && result.error == SftpError::None && inFlight.size() < writesInFlight) {
            const qint64 read = source.read(request.data() + headSize, SftpWire::maximumWriteSize, readError);
            if (read < 0) {
                result = failure(SftpError::LocalFile, QStringLiteral("Cannot read the file for %1: %2").arg(remoteName, readError));
                break;
            }
            if (read == 0) {
                endOfFile = true;
                break;
            }
            const quint32 id = ++mSftp->id_counter;
            const QByteArray head = SftpWire::writeRequestHead(id, handle, quint64(position), quint32(read));
            std::memcpy(request.data(), head.constData(), size_t(headSize));
            if (!writeAll(mSftp->channel, request.constData(), headSize + read)) {
                sftp_close(remote);
                return connectionFailure(QStringLiteral("Sending %1 failed").arg(remoteName));
            }
            inFlight.insert(id, read);
            position += read;
        }
        if (inFlight.isEmpty())
            break;
        const auto status = readStatus(mSftp->channel, mTimeout);
        if (!status || !inFlight.contains(status->id)) {
            sftp_close(remote);
            return connectionFailure(QStringLiteral("Sending %1 failed").arg(remoteName));
        }
        const qint64 bytes = inFlight.take(status->id);
        if (status->code != SftpWire::FxOk) {
            // The rest in flight is still answered before the session can go on.
            if (result.error == SftpError::None) {
                mSftp->errnum = int(status->code);
                result = sftpFailure(QStringLiteral("Cannot store %1").arg(remoteName));
                if (!status->message.isEmpty())
                    result.message += QStringLiteral(" (%1)").arg(status->message);
            }
            continue;
        }
        taken += bytes;
        if (!lastProgress.isValid() || lastProgress.elapsed() >= progressInterval) {
            lastProgress.restart();
            if (!mCutter->isCut(generation))
                emit progressed(generation, taken);
        }
    }
    mSftp->errnum = SSH_FX_OK;
    const bool closed = sftp_close(remote) == SSH_OK;
    if (result.error != SftpError::None)
        return result;
    if (!closed)
        return sftpFailure(QStringLiteral("Cannot store %1").arg(remoteName));
    result.bytes = position;
    return result;
}

SftpResult SftpWorker::posixRename(const QByteArray &from, const QByteArray &to)
{
    const quint32 id = ++mSftp->id_counter;
    const QByteArray packet = SftpWire::posixRenameRequest(id, from, to);
    const QString what = QStringLiteral("Cannot rename %1 to %2").arg(QString::fromUtf8(from), QString::fromUtf8(to));
    if (!writeAll(mSftp->channel, packet.constData(), packet.size()))
        return connectionFailure(what);
    const auto status = readStatus(mSftp->channel, mTimeout);
    if (!status || status->id != id)
        return connectionFailure(what);
    if (status->code == SftpWire::FxOk)
        return {};
    mSftp->errnum = int(status->code);
    return sftpFailure(what);
}

void SftpWorker::rename(quint64 generation, const QByteArray &from, const QByteArray &to)
{
    SftpResult result;
    if (connected(generation, result)) {
        mSftp->errnum = SSH_FX_OK;
        if (sftp_extension_supported(mSftp, "posix-rename@openssh.com", "1")) {
            result = posixRename(from, to);
        } else {
            // A plain SFTP rename refuses to replace a file.
            sftp_unlink(mSftp, to.constData());
            mSftp->errnum = SSH_FX_OK;
            if (sftp_rename(mSftp, from.constData(), to.constData()) != SSH_OK)
                result = sftpFailure(QStringLiteral("Cannot rename %1 to %2").arg(QString::fromUtf8(from), QString::fromUtf8(to)));
        }
    }
    report(generation, result);
}

void SftpWorker::remove(quint64 generation, const QByteArray &path)
{
    SftpResult result;
    if (connected(generation, result)) {
        mSftp->errnum = SSH_FX_OK;
        if (sftp_unlink(mSftp, path.constData()) != SSH_OK)
            result = sftpFailure(QStringLiteral("Cannot remove %1").arg(QString::fromUtf8(path)));
    }
    report(generation, result);
}

void SftpWorker::quit(quint64 generation)
{
    // The goodbye stays cuttable: a server that stopped answering cannot hold it.
    // Closing the SFTP channel is goodbye enough; ssh_disconnect() would leave the
    // socket that the session was given open.
    if (mSsh && generation == mGeneration) {
        if (mSftp)
            sftp_free(mSftp);
        mSftp = nullptr;
        ssh_free(mSsh);
        mSsh = nullptr;
    }
    mCutter->disarm();
    report(generation, {});
}
