#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BusySpinnerWidget;
class ERScene;
class ProjectFiles;
class ProjectSync;
class QGraphicsScene;
class QJsonObject;
class QWidget;

// The file exchange commands of the window: Mermaid, draw.io and picture import, Mermaid, draw.io, SVG
// and PDF export. Each is one entry of a table: its file dialog, its converter and its notice. The
// converters that read or write a file of their own run on the worker thread and touch only the file and
// their result; those that need the scene run on the GUI thread behind the painted overlay.
class ExchangeCommands : public QObject {
    Q_OBJECT

public:
    enum Format {
        MermaidImport,
        DrawioImport,
        PictureImport,
        MermaidExport,
        DrawioExport,
        SvgExport,
        PdfExport
    };

    struct Entry {
        // The format's name in the log.
        QString name;
        QString dialogTitle;
        QString filter;
        QString noticeTitle;
        // Shown when the command fails and the converter gives no reason of its own.
        QString notice;
        // Exactly one converter is set.
        // `notice`, set on success only, is shown once the import is loaded.
        QJsonObject (*fileToJson)(const QString& path, QString* error, QString* notice) = nullptr;
        bool (*fileIntoScene)(ERScene* scene, const QString& path, QString* error) = nullptr;
        bool (*jsonToFile)(const QJsonObject& diagram, const QString& path, QString* error) = nullptr;
        bool (*sceneToFile)(QGraphicsScene* scene, const QString& path, QString* error) = nullptr;
    };
    static const Entry& entry(Format format);

    // `window` parents the dialogs and the notices.
    ExchangeCommands(ERScene* scene, ProjectSync* sync, ProjectFiles* files, BusySpinnerWidget* spinner,
                     QWidget* window);

    // The command of `format`: the file dialog, then the conversion behind the busy overlay; ignored
    // while the overlay is busy.
    void run(Format format);
    // Reads the picture at `path` into the scene as a new project; false when nothing could be read.
    bool importImageFile(const QString& path);

private:
    // `shown`, when not null, receives what the failure notice says instead of the entry's own text.
    bool readIntoScene(const Entry& entry, const QString& path, QString* shown = nullptr);

    QPointer<ERScene> m_scene;
    ProjectSync* m_sync;
    ProjectFiles* m_files;
    BusySpinnerWidget* m_spinner;
    QWidget* m_window;
};
