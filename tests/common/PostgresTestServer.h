#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// A throw-away PostgreSQL cluster for tests that need a real server: initdb with a password
// (scram-sha-256) into a temporary directory, the server on a free 127.0.0.1 port with its socket in
// that directory, stopped and removed by stop() or the destructor. As root, initdb and the server run as
// the package's "postgres" user through runuser, since initdb refuses root.
//
//     PostgresTestServer server;
//     if (!server.start(&error)) ...
//     server.runSql("CREATE TABLE t (id int PRIMARY KEY);", &error);
//     // connect to server.host():server.port() as server.user() / server.password()
class PostgresTestServer {
public:
    PostgresTestServer();
    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

    // The folder of initdb, pg_ctl and psql (from PATH, links followed, else `pg_config --bindir`, else
    // Debian's PostgreSQL 15 folder); empty when they are not installed (Debian package "postgresql").
    static QString binDirectory();
    // An interpreter that imports psycopg2 (Debian's /usr/bin/python3 first); empty when none does
    // (Debian package "python3-psycopg2").
    static QString pythonWithPsycopg2();

    // False with a reason when the cluster cannot be made or the server does not come up.
    bool start(QString* error = nullptr);
    // Stops the server at once and removes its directory; nothing when it is not running.
    void stop();
    bool isRunning() const { return m_running; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("tessvar_test"); }
    // Blanks at both ends and inside, to show that whoever passes it on keeps it exact.
    QString password() const { return QStringLiteral(" pa ss'wo\"rd "); }
    QString database() const { return QStringLiteral("postgres"); }
    QString socketDirectory() const;

    // Runs SQL through psql over TCP with ON_ERROR_STOP; false with psql's output on failure.
    bool runSql(const QString& sql, QString* error = nullptr, const QString& database = QString()) const;

private:
    // Runs a server tool, as the "postgres" user when this process is root.
    bool runTool(const QString& tool, const QStringList& arguments, QString* output, int timeoutMs) const;
    bool startOnce(QString* error);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_binDir;
    int m_port = 0;
    bool m_running = false;
};

// A test that needs a missing package skips, naming it; with CI=true it fails instead, so that a
// package lost from the CI image is noticed.
#define TESSVAR_SKIP_OR_FAIL_MISSING(message)                                                                \
    do {                                                                                                     \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                             \
            QFAIL(message);                                                                                  \
        QSKIP(message);                                                                                      \
    } while (false)
