#include "app/ExchangeCommands.h"

#include "app/BusySpinnerWidget.h"
#include "app/PlainNotice.h"
#include "app/ProjectFiles.h"
#include "app/SceneExport.h"
#include "diagram/scene/ERScene.h"
#include "exchange/DrawioFileImport.h"
#include "exchange/DrawioWriter.h"
#include "exchange/MermaidImport.h"
#include "exchange/MermaidWriter.h"
#include "imageimport/PictureImport.h"
#include "model/Log.h"
#include "sync/ProjectSync.h"
#include "ui/FileDialogSeam.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>

#include <memory>

namespace {

// Written by the converter step, read by the later steps on the GUI thread once it returned.
struct Outcome {
    QJsonObject json;
    RecognitionResult picture;
    QString error;
    QString notice; // of a successful import
    bool ok = false;
    // A notice for an import that succeeded only in part.
    QString partial;
};

QJsonObject drawioFileWithoutNotice(const QString& path, QString* error, QString*)
{
    return drawioFileToDiagramJson(path, error);
}

// Below this share of the boxes found, the titles or the tables' columns read count as far less.
constexpr double kFewRead = 0.5;

QString tablesText(qsizetype count)
{
    return count == 1 ? QStringLiteral("one table") : QStringLiteral("%1 tables").arg(count);
}

} // namespace

const ExchangeCommands::Entry& ExchangeCommands::entry(Format format)
{
    static const Entry entries[] = {
        {QStringLiteral("Mermaid"), QStringLiteral("Import ER Diagram from Mermaid"),
         QStringLiteral("Mermaid (*.mmd *.mermaid *.md *.txt);;Markdown (*.md);;All files (*.*)"),
         QStringLiteral("Import from Mermaid"),
         QStringLiteral(
             "Could not interpret a Mermaid erDiagram in the selected file.\nThe file must contain an "
             "erDiagram with entities and optional attributes and relationships."),
         mermaidFileToDiagramJson, nullptr, nullptr, nullptr},
        {QStringLiteral("draw.io"), QStringLiteral("Import ER Diagram from draw.io"),
         QStringLiteral("draw.io (*.drawio *.xml);;XML (*.xml);;All files (*.*)"),
         QStringLiteral("Import from draw.io"),
         QStringLiteral(
             "Could not interpret a draw.io Entity-Relationship diagram in the selected file.\nThe file "
             "must contain table entities and optional Crow's Foot relationships."),
         drawioFileWithoutNotice, nullptr, nullptr, nullptr},
        {QStringLiteral("Image"), QStringLiteral("Import ER Diagram from Image"),
         QStringLiteral(
             "Images (*.png *.jpg *.jpeg *.bmp *.svg);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;"
             "SVG (*.svg)"),
         QStringLiteral("Import from Image"),
         QStringLiteral("Could not interpret an ER diagram in the selected image.\nThe file must contain "
                        "rectangular entities, optionally with attributes, and lines connecting them."),
         nullptr, recognizeDiagramImage, nullptr, nullptr},
        {QStringLiteral("Mermaid"), QStringLiteral("Export ER Diagram to Mermaid"),
         QStringLiteral("Mermaid (*.mmd *.mermaid);;Markdown (*.md);;Text (*.txt);;All files (*.*)"),
         QStringLiteral("Export to Mermaid"),
         QStringLiteral("Could not generate a Mermaid erDiagram from the current diagram."), nullptr, nullptr,
         exportDiagramJsonToMermaidFile, nullptr},
        {QStringLiteral("draw.io"), QStringLiteral("Export ER Diagram to draw.io"),
         QStringLiteral("draw.io (*.drawio);;XML (*.xml);;All files (*.*)"),
         QStringLiteral("Export to draw.io"),
         QStringLiteral("Could not generate a draw.io Entity-Relationship diagram from the current diagram."),
         nullptr, nullptr, exportDiagramJsonToDrawioFile, nullptr},
        // The drawing always says why it failed.
        {QStringLiteral("SVG"), QStringLiteral("Export Diagram to SVG"), QStringLiteral("SVG Files (*.svg)"),
         QStringLiteral("Export to SVG"), QString(), nullptr, nullptr, nullptr, exportSceneToSvg},
        {QStringLiteral("PDF"), QStringLiteral("Export Diagram to PDF"), QStringLiteral("PDF Files (*.pdf)"),
         QStringLiteral("Export to PDF"), QString(), nullptr, nullptr, nullptr, exportSceneToPdf},
    };
    return entries[format];
}

ExchangeCommands::ExchangeCommands(ERScene* scene, ProjectSync* sync, ProjectFiles* files,
                                   BusySpinnerWidget* spinner, QWidget* window)
    : QObject(window), m_scene(scene), m_sync(sync), m_files(files), m_spinner(spinner), m_window(window)
{
}

void ExchangeCommands::run(Format format)
{
    if (m_spinner->isActive())
        return;
    const Entry& e = entry(format);
    const bool reads = e.fileToJson || e.recognize;
    const QString path = reads ? askOpenFileName(m_window, e.dialogTitle, QString(), e.filter)
                               : askSaveFileName(m_window, e.dialogTitle, QString(), e.filter);
    if (path.isEmpty())
        return;

    auto outcome = std::make_shared<Outcome>();
    // After the overlay is down, so that the box is not under its grab.
    auto notice = [this, &e, outcome] {
        if (outcome->ok) {
            if (!outcome->partial.isEmpty())
                showPlainNotice(m_window, QMessageBox::Warning, e.noticeTitle, outcome->partial);
            else if (!outcome->notice.isEmpty())
                showPlainNotice(m_window, QMessageBox::Information, e.noticeTitle, outcome->notice);
            return;
        }
        const QString text = outcome->error.isEmpty() ? e.notice : outcome->error;
        if (text.isEmpty())
            return;
        showPlainNotice(m_window, QMessageBox::Warning, e.noticeTitle, text);
    };

    if (e.fileToJson) {
        auto convert = e.fileToJson;
        auto work = [convert, path, outcome] {
            outcome->json = convert(path, &outcome->error, &outcome->notice);
            outcome->ok = !outcome->json.isEmpty();
        };
        auto load = [this, outcome] {
            if (!outcome->ok || !m_scene || !m_files->loadImportedJson(outcome->json))
                return;
            m_files->adoptLoadedScene();
            m_files->showImportedDiagram();
        };
        m_spinner->runInThread(work, load, notice);
    } else if (e.jsonToFile) {
        auto convert = e.jsonToFile;
        auto json = std::make_shared<const QJsonObject>(m_scene ? m_scene->toJson() : QJsonObject());
        auto work = [convert, json, path, outcome] { outcome->ok = convert(*json, path, &outcome->error); };
        m_spinner->runInThread(work, {}, notice);
    } else if (e.recognize) {
        auto recognize = e.recognize;
        // The recognition reads the file, renders and analyses the picture and reads its text: seconds of
        // work that must not hold the window.
        auto work = [recognize, path, outcome] { outcome->picture = recognize(path, &outcome->error); };
        auto load = [this, path, outcome] {
            const QString error = outcome->error;
            outcome->error.clear();
            outcome->ok = loadPicture(path, outcome->picture, error, &outcome->error);
            if (outcome->ok)
                outcome->partial = pictureReadingNotice(outcome->picture, QFileInfo(path).fileName());
            outcome->picture = RecognitionResult();
        };
        m_spinner->runInThread(work, load, notice);
    } else {
        auto draw = [scene = m_scene, &e, path, outcome] {
            // Without a scene there is nothing to draw and nothing to report.
            if (!scene)
                return;
            outcome->ok = e.sceneToFile(scene.data(), path, &outcome->error);
            if (outcome->ok)
                qCDebug(lcTessvar).noquote() << "Diagram exported to" << e.name << "successfully";
            else
                qWarning().noquote() << "Cannot export to" << e.name + QLatin1Char(':') << outcome->error;
        };
        m_spinner->runDeferred(draw, notice);
    }
}

bool ExchangeCommands::importImageFile(const QString& path)
{
    if (!m_scene || path.isEmpty())
        return false;
    QString error;
    const RecognitionResult result = recognizeDiagramImage(path, &error);
    return loadPicture(path, result, error);
}

bool ExchangeCommands::loadPicture(const QString& path, const RecognitionResult& result, QString error,
                                   QString* shown)
{
    if (!m_scene || path.isEmpty())
        return false;
    // A picture that gave nothing leaves the scene and its selection alone.
    if (!result.boxes.isEmpty())
        m_files->prepareSceneForImport();
    bool ok = false;
    {
        const ProjectSync::Quiet guard(*m_sync);
        ok = importRecognitionIntoScene(m_scene, result, &error);
    }
    if (!ok) {
        // The notice explains what the picture must hold; the reader's own reason goes to the log. A
        // picture refused for its size says so: what it holds is no matter then.
        qWarning().noquote() << entry(PictureImport).name << "import failed:" << error;
        if (shown && error == QLatin1String(kSvgPictureTooLarge))
            *shown = error;
        return false;
    }
    m_files->adoptLoadedScene(QFileInfo(path).completeBaseName());
    m_files->showImportedDiagram();
    return true;
}

QString ExchangeCommands::pictureReadingNotice(const RecognitionResult& result, const QString& fileName)
{
    const qsizetype found = result.boxes.size();
    const auto few = [found](int read) { return read == 0 || read < kFewRead * double(found); };
    if (found == 0 || (!few(result.titlesRead) && !few(result.boxesWithColumnsRead)))
        return QString();
    return QStringLiteral("Found %1 in %2, but could read the titles of %3 and the columns of %4 of them.\n"
                          "A table whose title could not be read is named table_1, table_2 and so on; one "
                          "whose columns could not be read has a single key column. Check the diagram "
                          "against the picture.")
        .arg(tablesText(found), fileName)
        .arg(result.titlesRead)
        .arg(result.boxesWithColumnsRead);
}
