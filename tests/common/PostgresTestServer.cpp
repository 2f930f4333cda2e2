/*
 * Sets up a throw-away PostgreSQL cluster by driving the server's own command-line tools as child
 * processes. start() locates the tools and then makes up to three attempts, each with a new
 * directory and port, and clears up after each failed one through stop(). Every child goes through
 * runProcess(), which turns its exit into a bool and its output into text; runTool() adds the
 * change of user needed under root. The running flag links the calls: it is set once the server
 * answers, runSql() refuses to work without it, and stop() reads it to decide whether there is a
 * server to shut down.
 */
#include "PostgresTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// In milliseconds. It must stay above the 30 seconds that pg_ctl is given to wait for the server,
// so that pg_ctl reports its own failure before it is killed.
constexpr int ToolTimeoutMs = 60000;

bool isRoot()
{
    return ::geteuid() == 0;
}

// A port that nothing listens on now; the server may still lose it to a racing process, so start()
// tries again with another.
int freeLocalPort()
{
    // Returns 0 on any failure, which startOnce() treats as no port found.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one; getsockname() then reads back the choice, in
    // network byte order. Closing the socket gives the port up so that the server can bind it.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// True only when the program started, ended within the time and exited with code 0. `output` may
// be null; otherwise it receives stdout and stderr together, trimmed, or the start error. The
// timeout applies to starting and to finishing separately, so a call can last longer than
// `timeoutMs`.
bool runProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
                const QProcessEnvironment& environment, QString* output, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        if (output)
            *output = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    if (!input.isEmpty())
        process.write(input);
    // A child that reads its input to the end, as psql does here, would otherwise wait for more
    // until the timeout.
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        // The second wait collects the killed child; `ended` stays false, so the call fails while
        // whatever was printed until then still reaches `output`.
        process.kill();
        process.waitForFinished(3000);
    }
    if (output)
        *output = QString::fromUtf8(process.readAll()).trimmed();
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// The constructor and destructor are defined here because the header only forward-declares
// QTemporaryDir, and unique_ptr needs the full type to delete it.
PostgresTestServer::PostgresTestServer() = default;

PostgresTestServer::~PostgresTestServer()
{
    stop();
}

QString PostgresTestServer::binDirectory()
{
    // All three tools must share one folder, since every later path is built from m_binDir.
    const auto complete = [](const QString& dir) {
        return !dir.isEmpty() && QFileInfo(dir + QStringLiteral("/initdb")).isExecutable() &&
               QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable() &&
               QFileInfo(dir + QStringLiteral("/psql")).isExecutable();
    };
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!onPath.isEmpty()) {
        // A link on PATH (Debian keeps the tools in a versioned folder) leads to the folder of them all.
        const QString dir = QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
        if (complete(dir))
            return dir;
    }
    QString configured;
    // runProcess() trims the output, so the line end printed by pg_config does not become part of
    // the path.
    if (runProcess(QStringLiteral("pg_config"), {QStringLiteral("--bindir")}, QByteArray(),
                   QProcessEnvironment::systemEnvironment(), &configured, 10000) &&
        complete(configured))
        return configured;
    const QString debian = QStringLiteral("/usr/lib/postgresql/15/bin");
    return complete(debian) ? debian : QString();
}

QString PostgresTestServer::pythonWithPsycopg2()
{
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    for (const QString& name : {QStringLiteral("python3"), QStringLiteral("python")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            candidates.append(found);
    }
    // An interpreter may be listed twice, which costs no more than a repeated try; a failed import
    // gives a non-zero exit code and moves on to the next.
    for (const QString& python : candidates) {
        if (QFileInfo(python).isExecutable() &&
            runProcess(python, {QStringLiteral("-c"), QStringLiteral("import psycopg2")}, QByteArray(),
                       QProcessEnvironment::systemEnvironment(), nullptr, 20000))
            return python;
    }
    return QString();
}

QString PostgresTestServer::socketDirectory() const
{
    return m_dir ? m_dir->path() : QString();
}

bool PostgresTestServer::runTool(const QString& tool, const QStringList& arguments, QString* output,
                                 int timeoutMs) const
{
    const QString program = m_binDir + QLatin1Char('/') + tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the tools' messages untranslated and gives the cluster the C locale, which initdb
    // takes from its environment.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (isRoot()) {
        // The "--" ends runuser's own options, so that flags such as -D reach the tool.
        return runProcess(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                arguments,
            QByteArray(), environment, output, timeoutMs);
    }
    return runProcess(program, arguments, QByteArray(), environment, output, timeoutMs);
}

bool PostgresTestServer::start(QString* error)
{
    if (m_running)
        return true;
    m_binDir = binDirectory();
    if (m_binDir.isEmpty()) {
        if (error)
            *error = QStringLiteral("PostgreSQL server binaries not found (Debian package postgresql).");
        return false;
    }
    QString reason;
    // Any failure is retried, not just a lost port, and `reason` ends up holding that of the last
    // attempt.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnce(&reason))
            return true;
        stop();
    }
    if (error)
        *error = reason;
    return false;
}

bool PostgresTestServer::startOnce(QString* error)
{
    // As root the "postgres" user must reach the folder: /tmp is open to all, a private TMPDIR may not be.
    const QString base =
        isRoot() && QFileInfo(QStringLiteral("/tmp")).isDir() ? QStringLiteral("/tmp") : QDir::tempPath();
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tessvar-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("Could not make a temporary directory: ") + m_dir->errorString();
        return false;
    }
    const QString root = m_dir->path();
    if (isRoot()) {
        // The server's user must own its directory.
        const passwd* postgres = ::getpwnam("postgres");
        if (!postgres ||
            ::chown(QFile::encodeName(root).constData(), postgres->pw_uid, postgres->pw_gid) != 0) {
            *error =
                QStringLiteral("Running as root, but the \"postgres\" user is missing or cannot own ") + root;
            return false;
        }
    }
    const QString passwordFile = root + QStringLiteral("/password");
    {
        // The inner scope closes the file, and so flushes it, before initdb reads it. The newline
        // ends the password line; the blanks at the end of the password belong to it.
        QFile file(passwordFile);
        const QByteArray bytes = password().toUtf8() + '\n';
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            *error = QStringLiteral("Could not write ") + passwordFile;
            return false;
        }
        // Under root the file belongs to root while initdb runs as "postgres", which can read it
        // only through the permission for others.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther);
    }
    const QString data = root + QStringLiteral("/data");
    QString output;
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), user(),
                  QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth=scram-sha-256"),
                  QStringLiteral("--encoding=UTF8"), QStringLiteral("--no-instructions"),
                  QStringLiteral("--no-sync")},
                 &output, ToolTimeoutMs)) {
        *error = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    QFile::remove(passwordFile);

    // Chosen after the slow initdb, which shortens the time in which another process can take the
    // port.
    m_port = freeLocalPort();
    if (m_port == 0) {
        *error = QStringLiteral("No free port on 127.0.0.1.");
        return false;
    }
    // Appending keeps the file's owner; later settings win over the defaults above them.
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    // The cluster is thrown away, so durability is traded for speed. The socket goes to the folder
    // that socketDirectory() returns.
    const QByteArray settings = QStringLiteral("\nlisten_addresses = '127.0.0.1'\nport = %1\n"
                                               "unix_socket_directories = '%2'\nfsync = off\n"
                                               "synchronous_commit = off\nfull_page_writes = off\n"
                                               "max_connections = 20\nshared_buffers = 16MB\n")
                                    .arg(m_port)
                                    .arg(root)
                                    .toUtf8();
    if (!conf.open(QIODevice::Append) || conf.write(settings) != settings.size()) {
        *error = QStringLiteral("Could not configure the cluster.");
        return false;
    }
    // Flushes the settings to disk before pg_ctl starts a server that reads them.
    conf.close();

    // With -w, success means that the server accepts connections, not merely that it was launched;
    // -l sends its messages to the file read below on failure.
    if (!runTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-l"), root + QStringLiteral("/server.log"),
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("start")},
                 &output, ToolTimeoutMs)) {
        QFile log(root + QStringLiteral("/server.log"));
        const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        *error = QStringLiteral("The server did not start: ") + output + QLatin1Char('\n') + logText;
        return false;
    }
    m_running = true;
    return true;
}

// May be called repeatedly. Without a running server it skips pg_ctl but still removes the
// directory, which start() relies on between attempts. The server has to be down before its files
// go; immediate mode skips the clean shutdown, whose result would be deleted anyway.
void PostgresTestServer::stop()
{
    if (m_running && m_dir) {
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_dir->path() + QStringLiteral("/data"), QStringLiteral("-m"),
                 QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                nullptr, ToolTimeoutMs);
    }
    m_running = false;
    m_dir.reset();
}

bool PostgresTestServer::runSql(const QString& sql, QString* error, const QString& database) const
{
    if (!m_running) {
        if (error)
            *error = QStringLiteral("The server is not running.");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), password());
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    QString output;
    // psql connects over TCP as an ordinary client, so it needs no change of user even under root.
    // The SQL arrives on its standard input, and ON_ERROR_STOP makes a failed statement end the
    // script with a non-zero exit code; without it psql would carry on and return 0. -X leaves out
    // the user's psqlrc.
    const bool ok = runProcess(m_binDir + QStringLiteral("/psql"),
                               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), host(),
                                QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), user(),
                                QStringLiteral("-d"), database.isEmpty() ? this->database() : database},
                               sql.toUtf8(), environment, &output, ToolTimeoutMs);
    if (!ok && error)
        *error = output;
    return ok;
}
