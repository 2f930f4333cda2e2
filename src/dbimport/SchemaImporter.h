#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the schema inspection script in a child process on the GUI thread, relays its standard-error
// text as progress and turns its standard output into a diagram. A run ends with one `finished` or with
// one or more `failed` (a killed script reports "Python process crashed." while `stop` waits for it).
//
// The script's protocol: the interpreter runs `script` followed by `arguments`; the database password
// travels only in the child's environment as TESSVAR_DB_PASSWORD (never on its command line, where
// every local user could read it); standard output holds one JSON object, standard error progress
// text; exit code 0 is success.
//
// Standard output is read as it comes; a script that writes more than the output limit is killed and
// the run fails with a reason, so that a runaway script cannot take all memory.
class SchemaImporter : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 DefaultOutputLimit = qint64(512) * 1024 * 1024;

    explicit SchemaImporter(QObject* parent = nullptr);
    ~SchemaImporter() override;

    // The most bytes of standard output a run may write; checked as each piece of output arrives.
    void setOutputLimit(qint64 bytes) { m_outputLimit = bytes; }

    // Stops an earlier run first. Connect to the signals before calling: a program that cannot be
    // started may be reported before start returns.
    void start(const QString& python, const QString& script, const QStringList& arguments,
               const QString& password = QString());
    // Kills a running script, waits up to 3000 ms and releases the process; nothing without one. Safe
    // to enter again from a handler of the signals it causes.
    void stop();

signals:
    void finished(QJsonObject erJson, QJsonObject fullSchema);
    void failed(QString errorMessage);
    void progressMessage(QString text);

private slots:
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void onStderrReady();
    void onStdoutReady();

private:
    // Takes what the script wrote on standard output so far; false (with the run killed, released and
    // reported) once it passes the limit.
    bool collectStdout();
    // Keeps the last bytes of the run's standard error so that a failed exit can say why, even after
    // the progress label has shown and dropped the text.
    void rememberStderr(const QByteArray& bytes);

    QProcess* m_process = nullptr;
    QByteArray m_stderrTail;
    QByteArray m_stdout;
    qint64 m_outputLimit = DefaultOutputLimit;
};
