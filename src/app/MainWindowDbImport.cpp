// The database import command: settings dialog, window-modal progress dialog, the schema importer's
// child process and the three ends of an import (failure, success, cancel), each reached once.
#include "app/MainWindow.h"

#include "dbimport/DbImportDialog.h"
#include "dbimport/SchemaImporter.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "model/ModelItem.h"
#include "ui/FileDialogSeam.h"
#include "ui/ModalSeam.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QProgressDialog>
#include <QScopedValueRollback>

namespace {

constexpr int kProgressLabelLimit = 120;

QString dialectDisplayName(const QString& dialect)
{
    if (dialect == QLatin1String("postgresql"))
        return QStringLiteral("PostgreSQL");
    if (dialect == QLatin1String("oracle"))
        return QStringLiteral("Oracle");
    if (dialect == QLatin1String("csv"))
        return QStringLiteral("CSV files");
    return dialect;
}

} // namespace

void MainWindow::on_actionImport_from_Database_triggered()
{
    DbImportDialog dialog(this);
    if (runModal(dialog) != QDialog::Accepted)
        return;

    if (m_schemaImporter)
        cancelDatabaseImport();

    auto* progress = new QProgressDialog(this);
    // The script's text is outside text: shown as it is, never as markup.
    auto* label = new QLabel(progress);
    label->setTextFormat(Qt::PlainText);
    progress->setLabel(label);
    progress->setLabelText(QStringLiteral("Connecting and collecting schema…"));
    progress->setCancelButtonText(QStringLiteral("Cancel"));
    progress->setRange(0, 0);
    progress->setWindowTitle(QStringLiteral("Import from Database"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setValue(0);
    m_dbImportProgress = progress;

    auto* importer = new SchemaImporter(this);
    m_schemaImporter = importer;

    // Signals of an importer that is no longer the running one (stopped, replaced) change nothing.
    connect(importer, &SchemaImporter::progressMessage, progress, [this, importer](const QString& text) {
        if (importer == m_schemaImporter)
            onDatabaseImportProgress(text);
    });
    connect(progress, &QProgressDialog::canceled, this, &MainWindow::cancelDatabaseImport);
    // Escape rejects the dialog where its cancel shortcut does not reach it: a cancel as well.
    connect(progress, &QDialog::rejected, this, &MainWindow::cancelDatabaseImport);
    connect(importer, &SchemaImporter::failed, this, [this, importer](const QString& message) {
        if (importer == m_schemaImporter)
            onDatabaseImportFailed(message);
    });
    connect(importer, &SchemaImporter::finished, this,
            [this, importer](const QJsonObject& erJson, const QJsonObject& fullSchema) {
                if (importer == m_schemaImporter)
                    onDatabaseImportFinished(erJson, fullSchema);
            });

    importer->start(dialog.pythonExecutable(), dialog.scriptPath(), dialog.scriptArguments(), dialog.password());
    // A program that cannot be started may already have ended the import.
    if (m_dbImportProgress == progress)
        progress->show();
}

void MainWindow::onDatabaseImportProgress(const QString& text)
{
    if (m_dbImportProgress)
        m_dbImportProgress->setLabelText(text.left(kProgressLabelLimit));
}

void MainWindow::onDatabaseImportFailed(const QString& errorMessage)
{
    SchemaImporter* importer = m_schemaImporter;
    if (!importer)
        return;
    endDatabaseImport();
    showImportNotice(QStringLiteral("Import failed"), errorMessage, true);
    importer->deleteLater();
}

void MainWindow::onDatabaseImportFinished(const QJsonObject& erJson, const QJsonObject& fullSchema)
{
    SchemaImporter* importer = m_schemaImporter;
    if (!importer)
        return;
    endDatabaseImport();

    if (loadImportedJson(erJson)) {
        adoptLoadedScene(QStringLiteral("Imported model"));
        const QString dialect =
            fullSchema.value(QLatin1String("meta")).toObject().value(QLatin1String("dialect")).toString();
        showDialectInCombo(dialectDisplayName(dialect), false);
        if (m_dialectCombo && !m_dialectComboStale) {
            // Also when the combo already showed the text and so did not report a change.
            m_scene->setDialect(m_dialectCombo->currentText());
            if (currentModel())
                currentModel()->setDialect(m_dialectCombo->currentText());
        }
        const QRectF items = m_scene->itemsBoundingRect();
        if (!items.isNull())
            ui->view->fitRect(items.adjusted(-60, -60, 60, 60));

        const QString path = askSaveFileName(this, QStringLiteral("Save imported diagram"), QString(),
                                             QStringLiteral("JSON Files (*.json)"));
        // The save makes the file current only once it is written whole.
        if (!path.isEmpty())
            writeProject(path);
    }
    importer->deleteLater();
}

void MainWindow::endDatabaseImport()
{
    m_schemaImporter = nullptr;
    if (QProgressDialog* progress = m_dbImportProgress) {
        m_dbImportProgress = nullptr;
        // Closing from here is not a cancel.
        disconnect(progress, nullptr, this, nullptr);
        progress->close();
        progress->deleteLater();
    }
}

void MainWindow::cancelDatabaseImport()
{
    SchemaImporter* importer = m_schemaImporter;
    // Forgotten first: what the importer reports while it stops is ignored.
    endDatabaseImport();
    if (importer) {
        importer->stop();
        importer->deleteLater();
    }
}
