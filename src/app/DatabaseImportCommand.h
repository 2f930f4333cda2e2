#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

class ERScene;
class ERView;
class ProjectFiles;
class QJsonObject;
class QWidget;
class SchemaImporter;

// The database import command: the settings dialog, a window-modal progress dialog, the schema importer's
// child process and the three ends of an import (failure, success, cancel), each reached once.
class DatabaseImportCommand : public QObject {
    Q_OBJECT

public:
    // `window` parents the dialogs.
    DatabaseImportCommand(ERScene* scene, ERView* view, ProjectFiles* files, QWidget* window);
    // A running import ends with the command: its importer reports while it stops, and nothing may hear
    // that any more.
    ~DatabaseImportCommand() override;

    void run();
    void onDatabaseImportProgress(const QString& text);
    void onDatabaseImportFailed(const QString& errorMessage);
    void onDatabaseImportFinished(const QJsonObject& erJson, const QJsonObject& fullSchema);
    void cancelDatabaseImport();

    SchemaImporter* importer() const { return m_schemaImporter; }
    QProgressDialog* progress() const { return m_dbImportProgress.data(); }

private:
    // Closes the progress dialog without counting as a cancel.
    void endDatabaseImport();

    QPointer<ERScene> m_scene;
    ERView* m_view;
    ProjectFiles* m_files;
    QWidget* m_window;
    SchemaImporter* m_schemaImporter = nullptr;
    QPointer<QProgressDialog> m_dbImportProgress;
};
