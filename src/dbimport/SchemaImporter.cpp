#include "dbimport/SchemaImporter.h"

#include "dbimport/SchemaToDiagramJson.h"
#include "model/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QProcessEnvironment>
#include <QtDebug>

#include <utility>

namespace {

constexpr int StopWaitMs = 3000;
constexpr qsizetype StderrTailBytes = 4096;

// The tail may begin inside a UTF-8 sequence: its continuation bytes are dropped, not decoded as noise.
QString decodeTail(const QByteArray& tail)
{
    qsizetype start = 0;
    while (start < tail.size() && start < 3 && (static_cast<unsigned char>(tail.at(start)) & 0xC0) == 0x80)
        ++start;
    return QString::fromUtf8(tail.constData() + start, tail.size() - start);
}

// What is wrong with output that is no JSON object. A document that holds no object or array does not
// parse at all ("illegal value"); when the output is one such value, the reason names its kind.
QString notAnObjectReason(const QByteArray& output, const QJsonDocument& document,
                          const QJsonParseError& parseError)
{
    QString kind;
    if (document.isArray()) {
        kind = QStringLiteral("a JSON array");
    } else {
        // Inside brackets one value parses as the only element of an array, and nothing else does.
        const QJsonArray wrapped = QJsonDocument::fromJson('[' + output + ']').array();
        if (wrapped.size() != 1)
            return parseError.errorString();
        switch (wrapped.first().type()) {
        case QJsonValue::Bool:
            kind = QStringLiteral("a JSON boolean");
            break;
        case QJsonValue::Double:
            kind = QStringLiteral("a JSON number");
            break;
        case QJsonValue::String:
            kind = QStringLiteral("a JSON string");
            break;
        case QJsonValue::Null:
            kind = QStringLiteral("JSON null");
            break;
        default:
            return parseError.errorString();
        }
    }
    return QStringLiteral("the output is %1; the schema must be one JSON object.").arg(kind);
}

} // namespace

SchemaImporter::SchemaImporter(QObject* parent) : QObject(parent) {}

SchemaImporter::~SchemaImporter()
{
    stop();
}

void SchemaImporter::start(const QString& python, const QString& script, const QStringList& arguments,
                           const QString& password)
{
    stop();
    m_stderrTail.clear();
    m_stdout.clear();
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Always set, so that a value the editor inherited never stands in for what the user typed.
    environment.insert(QStringLiteral("TESSVAR_DB_PASSWORD"), password);
    m_process->setProcessEnvironment(environment);
    connect(m_process, &QProcess::finished, this, &SchemaImporter::onProcessFinished);
    connect(m_process, &QProcess::errorOccurred, this, &SchemaImporter::onProcessError);
    connect(m_process, &QProcess::readyReadStandardError, this, &SchemaImporter::onStderrReady);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SchemaImporter::onStdoutReady);
    m_process->start(python, QStringList{script} + arguments, QIODevice::ReadWrite);
}

void SchemaImporter::stop()
{
    QProcess* process = m_process;
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(StopWaitMs);
    }
    // A handler called inside the wait may have stopped (and released) the process already.
    if (m_process == process) {
        m_process = nullptr;
        process->deleteLater();
    }
    m_stdout = QByteArray();
}

void SchemaImporter::rememberStderr(const QByteArray& bytes)
{
    m_stderrTail.append(bytes);
    if (m_stderrTail.size() > StderrTailBytes)
        m_stderrTail.remove(0, m_stderrTail.size() - StderrTailBytes);
}

void SchemaImporter::onStderrReady()
{
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardError();
    rememberStderr(bytes);
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (!text.isEmpty())
        qCDebug(lcTessvar).noquote() << "SchemaImporter:" << text;
    emit progressMessage(text);
}

void SchemaImporter::onStdoutReady()
{
    if (m_process)
        collectStdout();
}

bool SchemaImporter::collectStdout()
{
    m_stdout.append(m_process->readAllStandardOutput());
    if (m_stdout.size() <= m_outputLimit)
        return true;
    // Killed quietly: the one report of this run is the reason below, not the crash the kill causes.
    QProcess* process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(StopWaitMs);
    process->deleteLater();
    m_stdout = QByteArray();
    const QString limit = QLocale::c().formattedDataSize(m_outputLimit, 0, QLocale::DataSizeIecFormat);
    emit failed(QStringLiteral("Python wrote more than %1 on standard output; the import was stopped.").arg(limit));
    return false;
}

void SchemaImporter::onProcessError(QProcess::ProcessError error)
{
    QString message;
    switch (error) {
    case QProcess::FailedToStart:
        message = QStringLiteral("Failed to start Python. Check that the Python executable path is correct.");
        break;
    case QProcess::Crashed:
        message = QStringLiteral("Python process crashed.");
        break;
    default:
        message = QStringLiteral("Process error: %1").arg(int(error));
        break;
    }
    emit failed(message);
}

void SchemaImporter::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process)
        return;
    QProcess* process = m_process;
    const QByteArray rest = process->readAllStandardError();
    rememberStderr(rest);
    const QString restText = QString::fromUtf8(rest).trimmed();
    if (!restText.isEmpty()) {
        emit progressMessage(restText);
        // A receiver that stopped the run wants no verdict on it.
        if (m_process != process)
            return;
    }

    if (!collectStdout())
        return;
    const QByteArray output = std::exchange(m_stdout, QByteArray());

    if (status == QProcess::CrashExit) {
        emit failed(QStringLiteral("Python process terminated unexpectedly."));
        return;
    }
    if (exitCode != 0) {
        // The whole run's last standard-error text: what the script printed as its reason has usually
        // been read as progress already.
        const QString reason = decodeTail(m_stderrTail).trimmed();
        emit failed(QStringLiteral("Python exited with code %1.\n%2").arg(exitCode).arg(reason));
        return;
    }
    if (output.isEmpty()) {
        emit failed(QStringLiteral("Python produced no output."));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(output, &parseError);
    if (!document.isNull() && document.isObject()) {
        const QJsonObject schema = document.object();
        emit finished(schemaToDiagramJson(schema), schema);
        return;
    }
    emit failed(
        QStringLiteral("Invalid JSON from Python: %1").arg(notAnObjectReason(output, document, parseError)));
}
