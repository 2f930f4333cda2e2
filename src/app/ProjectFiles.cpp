// Project commands: New, New Model, New Diagram, Open, Save, Save As, diagram switching and the loads of
// imported diagrams.
#include "app/ProjectFiles.h"

#include "app/BusySpinnerWidget.h"
#include "app/PlainNotice.h"
#include "diagram/scene/ERScene.h"
#include "diagram/scene/ERView.h"
#include "model/DiagramItem.h"
#include "model/FileWrite.h"
#include "model/Log.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "sync/ProjectSync.h"
#include "ui/FileDialogSeam.h"

#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QSignalBlocker>

#include <exception>
#include <memory>

namespace {

// The dialect given to new models, and the fallback when there is no combo. It is also selected in
// the combo by its text, so it has to equal an item there to be shown.
const QString kConceptual = QStringLiteral("Conceptual ER");
const QString kProjectFilter = QStringLiteral("tessvar Project (*.json)");

// Grows the items' bounding rectangle by 100 on every side; null when the scene has no extent.
QRectF paddedItemsRect(const ERScene* scene)
{
    // The null test must come before the growth. Items spanning (0, 0) to (300, 200) give a
    // rectangle at (-100, -100) sized 500 by 400, but a null one would grow to 200 by 200 and no
    // longer look empty to the caller.
    const QRectF r = scene->itemsBoundingRect();
    if (r.isNull())
        return QRectF();
    return r.adjusted(-100, -100, 100, 100);
}

} // namespace

// The window is the QObject parent and so deletes this object. The other pointers are only
// borrowed; the scene and the combo may be null, while the sync, the view and the spinner are used
// without a test.
ProjectFiles::ProjectFiles(ERScene* scene, ProjectSync* sync, ERView* view, BusySpinnerWidget* spinner,
                           QComboBox* dialectCombo, QWidget* window)
    : QObject(window), m_scene(scene), m_sync(sync), m_view(view), m_spinner(spinner),
      m_dialectCombo(dialectCombo), m_window(window)
{
    // The combo shows what it was given or what the user chose.
    if (m_dialectCombo)
        connect(m_dialectCombo, &QComboBox::currentTextChanged, this,
                [this] { m_dialectComboStale = false; });
}

// Replaces the project with one model holding one diagram and makes both current. It neither
// touches the scene nor emits the tree signal: callers do that once their own changes are
// complete.
void ProjectFiles::createEmptyProject()
{
    if (m_sync->project()) {
        // deleteLater keeps the old project alive until control returns to the event loop, so code
        // further up the call stack that still holds it does not lose it in mid-call.
        m_sync->project()->deleteLater();
        m_sync->setProject(nullptr);
    }
    m_sync->setProject(new ProjectItem(m_window));
    m_sync->project()->setName(QStringLiteral("Untitled Project"));
    m_sync->setCurrentModel(m_sync->project()->addModel());
    m_sync->currentModel()->setName(QStringLiteral("Model 1"));
    // The text shown in the combo becomes the model's dialect, so a caller that wants another one
    // must set the combo first or set the dialect afterwards.
    m_sync->currentModel()->setDialect(m_dialectCombo ? m_dialectCombo->currentText() : kConceptual);
    m_sync->setCurrentDiagram(m_sync->currentModel()->addDiagram());
    m_sync->currentDiagram()->setName(QStringLiteral("Diagram 1"));
}

void ProjectFiles::adoptLoadedScene(const QString& projectName)
{
    // Wraps a scene that is already loaded in a new project. An empty name keeps the default one
    // from createEmptyProject.
    createEmptyProject();
    if (!projectName.isEmpty())
        m_sync->project()->setName(projectName);
    // The scene's own dialect wins, then the combo's text, then an empty string.
    const QString sceneDialect = m_scene ? m_scene->dialect() : QString();
    m_sync->currentModel()->setDialect(!sceneDialect.isEmpty()
                                           ? sceneDialect
                                           : (m_dialectCombo ? m_dialectCombo->currentText() : QString()));
    // The tree signal comes last, after the sync and the capture, so that its receivers see a
    // filled project.
    m_sync->syncModelFromScene();
    m_sync->captureCurrentDiagram();
    emit projectTreeRebuildRequested();
}

bool ProjectFiles::loadProjectOrDiagram(const QJsonObject& root)
{
    if (!m_scene)
        return false;
    // The old state is remembered, not assumed to be off, because a caller may already have
    // suppression on. Every way out below has to put it back.
    const bool previousGuard = m_sync->isSuppressed();
    m_sync->setSuppressed(true);
    // Sent while the old items still exist, so whoever refers to them can let go before the load
    // removes them.
    emit sceneSelectionReleaseRequested();

    if (ProjectItem::isProjectDocument(root)) {
        if (!m_sync->project())
            m_sync->setProject(new ProjectItem(m_window));
        // Cleared before the document is read, so that neither pointer still refers to the
        // project's earlier contents.
        m_sync->setCurrentModel(nullptr);
        m_sync->setCurrentDiagram(nullptr);
        if (!m_sync->project()->loadDocument(root)) {
            m_sync->setSuppressed(previousGuard);
            return false;
        }
        // The canvas always belongs to a diagram, as after New: without one, what is drawn would never
        // be captured and a save would drop it. The first model that has a diagram shows its first;
        // without any, the first model (or a new one) gets a new diagram.
        const QList<ModelItem*> models = m_sync->project()->models();
        // Only a default, which the loop may replace. With model A empty and model B holding two
        // diagrams, B and its first diagram become current. If neither has a diagram, A stays and
        // gets a new one below.
        m_sync->setCurrentModel(models.isEmpty() ? nullptr : models.first());
        for (ModelItem* model : models) {
            const QList<DiagramItem*> diagrams = model->diagrams();
            if (!diagrams.isEmpty()) {
                m_sync->setCurrentModel(model);
                m_sync->setCurrentDiagram(diagrams.first());
                break;
            }
        }
        if (!m_sync->currentModel()) {
            // The name is chosen before the model is added, so the new model's own empty name
            // plays no part.
            const QString modelName = m_sync->uniqueModelName();
            m_sync->setCurrentModel(m_sync->project()->addModel());
            m_sync->currentModel()->setName(modelName);
            m_sync->currentModel()->setDialect(kConceptual);
        }
        // Must follow the model step, because the name and the new diagram both come from the
        // current model.
        if (!m_sync->currentDiagram()) {
            const QString diagramName = m_sync->uniqueDiagramName(m_sync->currentModel());
            m_sync->setCurrentDiagram(m_sync->currentModel()->addDiagram());
            m_sync->currentDiagram()->setName(diagramName);
        }
        // A diagram without stored data still has to clear the canvas, or the items of the
        // previous project would stay visible in it.
        if (m_sync->currentDiagram() && !m_sync->currentDiagram()->sceneData().isEmpty())
            m_scene->loadFromJson(m_sync->currentDiagram()->sceneData());
        else
            m_scene->clearScene();
        // Suppression is back to its earlier state before the signals go out, so their receivers
        // do not run under this method's guard.
        m_sync->setSuppressed(previousGuard);
        emit projectTreeRebuildRequested();
        emit detailsRefreshRequested();
        return true;
    }

    // Anything that is not a project document is tried as a single diagram. Only a successful load
    // is wrapped in a new project, so a rejected one does not replace the current project.
    const bool ok = m_scene->loadFromJson(root);
    m_sync->setSuppressed(previousGuard);
    if (ok)
        adoptLoadedScene();
    return ok;
}

void ProjectFiles::loadDiagram()
{
    // One background task at a time: a second load or save could otherwise finish in the middle of
    // the first.
    if (m_spinner->isActive())
        return;
    const QString path = askOpenFileName(m_window, QStringLiteral("Open Project"), QString(), kProjectFilter);
    if (path.isEmpty())
        return;

    // The three steps share these values. Shared pointers keep them alive even if this method
    // returns before the steps have run. The worker writes them and the later steps read them only
    // after it has ended, so no lock is needed.
    auto root = std::make_shared<QJsonObject>();
    auto ok = std::make_shared<bool>(false);
    auto reason = std::make_shared<QString>();

    // Runs off the GUI thread, so it touches only the file and the shared values and never the
    // scene, the project or a widget.
    auto worker = [path, root, ok, reason] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "Cannot open file:" << path;
            *reason = QStringLiteral("The file could not be opened: %1").arg(file.errorString());
            return;
        }
        // A parse error gives a null document. A file holding only an array is valid JSON but is
        // refused too, since a project or diagram must be an object.
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (!doc.isNull() && doc.isObject()) {
            *root = doc.object();
            *ok = true;
        } else {
            qWarning().noquote() << "Invalid JSON file:" << path;
            *reason = QStringLiteral("The file does not hold a JSON object.");
        }
    };

    // Runs on the GUI thread once the worker has ended; the overlay is still up.
    auto finished = [this, path, root, ok, reason] {
        // A read failure is left for the last step to report. A failed load clears the flag again,
        // so it reaches the same message.
        if (!*ok)
            return;
        if (!loadProjectOrDiagram(*root)) {
            *ok = false;
            *reason = QStringLiteral("The file is neither a project nor a diagram that can be read.");
            return;
        }
        // The path becomes current only after the load succeeded, so a refused file never turns
        // into the target of the next Save.
        m_scene->setFilePath(path);
        qCDebug(lcTessvar) << "Project loaded successfully";
        emit filePathChanged(path);
        // The model's dialect goes before the scene's. The combo's signals are left on here, so
        // its listeners hear of the change.
        if (m_sync->currentModel() && !m_sync->currentModel()->dialect().isEmpty())
            showDialectInCombo(m_sync->currentModel()->dialect(), false);
        else if (!m_scene->dialect().isEmpty())
            showDialectInCombo(m_scene->dialect(), false);
        // Unlike paddedItemsRect this has no null case: an empty scene gives a 200 by 200
        // rectangle around the origin, which can still be fitted.
        const QRectF rect = m_scene->itemsBoundingRect().adjusted(-100, -100, 100, 100);
        m_scene->setSceneRect(rect);
        m_view->fitRect(rect);
        // An opened project is shown at 100 %.
        m_view->setZoom(1.0);
    };

    // After the overlay is down, so the message box is not under a grab.
    auto after = [this, path, ok, reason] {
        if (!*ok)
            showFailure(QStringLiteral("Open Project"),
                        QStringLiteral("Could not open %1.\n%2").arg(path, *reason));
    };

    m_spinner->runInThread(worker, finished, after);
}

void ProjectFiles::saveDiagram()
{
    if (m_spinner->isActive())
        return;
    // The user is asked only when the scene has no path, as after New or after an import. A
    // cancelled dialog returns an empty path and ends the command.
    QString path = m_scene ? m_scene->filePath() : QString();
    if (path.isEmpty()) {
        path = askSaveFileName(m_window, QStringLiteral("Save Project"), QString(), kProjectFilter);
        if (path.isEmpty())
            return;
    }
    writeProject(path);
}

void ProjectFiles::saveDiagramAs()
{
    if (m_spinner->isActive())
        return;
    // Always asks. The scene keeps its old path until writeProject has succeeded, so a failed Save
    // As does not redirect later saves.
    const QString path = askSaveFileName(m_window, QStringLiteral("Save Project"), QString(), kProjectFilter);
    if (path.isEmpty())
        return;
    writeProject(path);
}

void ProjectFiles::writeProject(const QString& path)
{
    if (!m_scene)
        return;
    // The order matters: the combo's dialect goes to the scene and the model, then the model is
    // brought in line with the scene, and then the canvas is captured into its diagram. The
    // document is built from the project, so edits that skipped these steps would be missing from
    // the file.
    takeDialectFromCombo();
    m_sync->syncModelFromScene();
    m_sync->captureCurrentDiagram();

    // The text is made here because it reads the project and the scene, which belong to the GUI
    // thread. The worker gets only finished bytes, so edits made while it writes cannot change the
    // file.
    QByteArray bytes;
    try {
        // Without a project the bare scene is written, which loadProjectOrDiagram reads back
        // through its single-diagram branch.
        const QJsonObject document = m_sync->project() ? m_sync->project()->toDocument() : m_scene->toJson();
        bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    } catch (const std::exception& e) {
        // Returning here leaves the file on disk untouched, since nothing has been opened for
        // writing yet.
        qWarning() << "Exception in toJson:" << e.what();
        return;
    } catch (...) {
        qWarning() << "Unknown exception in toJson";
        return;
    }

    auto ok = std::make_shared<bool>(false);
    auto reason = std::make_shared<QString>();
    // The bytes are moved into the lambda to avoid a copy, so the local variable must not be used
    // after this line.
    auto worker = [bytes = std::move(bytes), path, ok, reason] {
        QString error;
        *ok = writeFileWhole(path, bytes, &error);
        if (!*ok) {
            qWarning().noquote() << "Cannot save file:" << error;
            *reason = error;
        }
    };
    // The chosen file becomes current only once it is written whole.
    auto finished = [this, path, ok] {
        if (!*ok)
            return;
        qCDebug(lcTessvar) << "Diagram saved successfully";
        m_scene->setFilePath(path);
        emit filePathChanged(path);
    };
    auto after = [this, path, ok, reason] {
        if (!*ok)
            showFailure(QStringLiteral("Save Project"),
                        QStringLiteral("Could not save %1. The file on disk was not changed.\n%2")
                            .arg(path, *reason));
    };
    m_spinner->runInThread(std::move(worker), finished, after);
}

void ProjectFiles::newProject()
{
    // A New while a save still writes would make the saved file current for the empty project.
    if (m_spinner->isActive())
        return;
    // Taken from the view, not the member, so the command ends if the view shows no ERScene.
    auto* scene = qobject_cast<ERScene*>(m_view->scene());
    if (!scene)
        return;
    {
        // Suppression lasts to the closing brace and is lifted by the destructor. The details
        // refresh stands after the brace so that it runs without it.
        const ProjectSync::Quiet guard(*m_sync);
        emit sceneSelectionReleaseRequested();
        scene->clearScene();
        // An empty path makes the next Save ask for a file instead of overwriting the previous
        // project's.
        scene->setFilePath(QString());
        scene->setDialect(kConceptual);
        emit filePathChanged(QString());
        // Comes before createEmptyProject, which takes the new model's dialect from the combo's
        // text.
        if (m_dialectCombo)
            m_dialectCombo->setCurrentIndex(0);
        // Set by hand because a combo already at index 0 emits no signal, and the flag would then
        // keep its old value.
        m_dialectComboStale = false;
        createEmptyProject();
        emit projectTreeRebuildRequested();
    }
    emit detailsRefreshRequested();
    m_view->setFocus(Qt::OtherFocusReason);
}

void ProjectFiles::newModel()
{
    if (!m_scene)
        return;
    if (m_sync->project()) {
        // The canvas is about to be cleared, so its contents are saved into the current diagram
        // first.
        m_sync->captureCurrentDiagram();
    } else {
        m_sync->setProject(new ProjectItem(m_window));
        m_sync->project()->setName(QStringLiteral("Untitled Project"));
    }
    // Named before it is added, so that its own empty name does not count.
    const QString modelName = m_sync->uniqueModelName();
    ModelItem* model = m_sync->project()->addModel();
    model->setName(modelName);
    model->setDialect(kConceptual);
    DiagramItem* diagram = model->addDiagram();
    diagram->setName(m_sync->uniqueDiagramName(model));
    showBlankDiagram(diagram, model);
}

void ProjectFiles::newDiagram()
{
    if (!m_scene)
        return;
    // Makes sure there is a project and a current model before a diagram is added. A model without
    // a name gets one; a name already there is kept.
    if (!m_sync->project()) {
        createEmptyProject();
    } else if (!m_sync->currentModel()) {
        const QList<ModelItem*> models = m_sync->project()->models();
        m_sync->setCurrentModel(models.isEmpty() ? m_sync->project()->addModel() : models.first());
        if (m_sync->currentModel()->name().isEmpty())
            m_sync->currentModel()->setName(QStringLiteral("Model 1"));
    }
    // Has to come before the current diagram changes. When there was no project, the canvas goes
    // into the "Diagram 1" that createEmptyProject just made current, and the new diagram becomes
    // the second.
    m_sync->captureCurrentDiagram();
    const QString name = m_sync->uniqueDiagramName(m_sync->currentModel());
    DiagramItem* diagram = m_sync->currentModel()->addDiagram();
    diagram->setName(name);
    showBlankDiagram(diagram, nullptr);
}

// Both callers capture the old diagram first, because the scene is cleared here. A null newModel
// means the diagram joins the current model, and the dialect and the combo stay as they are.
void ProjectFiles::showBlankDiagram(DiagramItem* diagram, ModelItem* newModel)
{
    {
        const ProjectSync::Quiet guard(*m_sync);
        emit sceneSelectionReleaseRequested();
        m_scene->clearScene();
        if (newModel)
            m_scene->setDialect(kConceptual);
        // The cleared scene is stored at once, so the diagram has data of its own before it is
        // first captured.
        diagram->setSceneData(m_scene->toJson());
        if (newModel)
            m_sync->setCurrentModel(newModel);
        m_sync->setCurrentDiagram(diagram);
        if (newModel)
            showDialectInCombo(kConceptual, true);
        emit projectTreeRebuildRequested();
    }
    emit detailsRefreshRequested();
    m_view->setFocus(Qt::OtherFocusReason);
}

bool ProjectFiles::loadDiagramItem(DiagramItem* diagram)
{
    if (!diagram || !m_scene)
        return false;
    // Leaving another diagram saves its canvas first; without this, what was drawn since its last
    // capture would be lost in the load below.
    if (m_sync->currentDiagram() && m_sync->currentDiagram() != diagram)
        m_sync->captureCurrentDiagram();
    m_sync->setSuppressed(true);
    emit sceneSelectionReleaseRequested();
    m_sync->setCurrentDiagram(diagram);
    // The current model follows the diagram's owner. A diagram without a model id leaves the
    // current model as it is.
    if (m_sync->project() && !diagram->modelId().isEmpty())
        m_sync->setCurrentModel(m_sync->project()->model(diagram->modelId()));
    if (!diagram->sceneData().isEmpty())
        m_scene->loadFromJson(diagram->sceneData());
    else
        m_scene->clearScene();
    // Applied after the load, so the model's dialect wins over the one the scene had. The combo is
    // set quietly, since this is not a choice made by the user.
    if (m_sync->currentModel() && !m_sync->currentModel()->dialect().isEmpty()) {
        m_scene->setDialect(m_sync->currentModel()->dialect());
        showDialectInCombo(m_sync->currentModel()->dialect(), true);
    }
    const QRectF rect = paddedItemsRect(m_scene);
    // An empty diagram leaves the scene rectangle and the zoom as they were.
    if (!rect.isNull()) {
        m_scene->setSceneRect(rect);
        // Through the view's own fit, so that its zoom factor and the status bar follow.
        m_view->fitRect(rect);
    }
    m_sync->setSuppressed(false);
    emit currentDiagramShown();
    emit detailsRefreshRequested();
    return true;
}

// With quiet set, the combo's listeners are not told, including the constructor's handler that
// clears the stale flag. A blocker on a null pointer does nothing, which is how the other case
// keeps its signals.
void ProjectFiles::showDialectInCombo(const QString& dialect, bool quiet)
{
    if (!m_dialectCombo)
        return;
    {
        const QSignalBlocker blocker(quiet ? m_dialectCombo : nullptr);
        m_dialectCombo->setCurrentText(dialect);
    }
    // A combo that is not editable ignores a text it has no item for and keeps the old one. The
    // comparison then gives true and takeDialectFromCombo leaves the model alone. It must follow
    // setCurrentText, whose signal may just have cleared the flag.
    m_dialectComboStale = m_dialectCombo->currentText() != dialect;
}

void ProjectFiles::takeDialectFromCombo()
{
    // Only a dialect the combo really shows is taken: when it could not show the model's dialect, its
    // text is an older one and would overwrite the model's.
    if (!m_dialectCombo || m_dialectComboStale || !m_scene)
        return;
    const QString text = m_dialectCombo->currentText();
    // The scene and the model get the same text, so the two do not disagree in what is saved.
    m_scene->setDialect(text);
    if (m_sync->currentModel())
        m_sync->currentModel()->setDialect(text);
}

// ---- Loads of imported diagrams ----

void ProjectFiles::prepareSceneForImport()
{
    // The load deletes every item: nothing may keep pointing at one (the current entity, the panel's
    // table, a chosen relationship source with its band).
    const ProjectSync::Quiet guard(*m_sync);
    emit sceneSelectionReleaseRequested();
    emit relationshipToolResetRequested();
}

bool ProjectFiles::loadImportedJson(const QJsonObject& json)
{
    if (!m_scene)
        return false;
    // The preparation holds its own guard only while it runs, so a second one is needed for the
    // load itself.
    prepareSceneForImport();
    const ProjectSync::Quiet guard(*m_sync);
    // Fills only the scene. The project, the file path and the view are left to adoptLoadedScene
    // and showImportedDiagram.
    return m_scene->loadFromJson(json);
}

void ProjectFiles::showImportedDiagram()
{
    // An import has no project file yet. Clearing the path makes the next Save ask, rather than
    // write over the project that was open before.
    m_scene->setFilePath(QString());
    emit filePathChanged(QString());
    const QRectF items = m_scene->itemsBoundingRect();
    // With nothing to show, the view keeps its rectangle and zoom, but the path has already been
    // cleared.
    if (items.isNull())
        return;
    const QRectF rect = items.adjusted(-100, -100, 100, 100);
    m_scene->setSceneRect(rect);
    // Through the view, so that its zoom factor and the status bar follow the fit.
    m_view->fitRect(rect);
}

void ProjectFiles::showFailure(const QString& title, const QString& text)
{
    // The text may hold paths and system error messages, so it goes through the plain notice.
    showPlainNotice(m_window, QMessageBox::Warning, title, text);
}
