#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BusySpinnerWidget;
class DiagramItem;
class ERScene;
class ERView;
class ModelItem;
class ProjectSync;
class QComboBox;
class QJsonObject;
class QWidget;

// The project commands of the window: New, New Model, New Diagram, Open, Save and Save As, switching the
// shown diagram, adopting a loaded or imported scene as a new project, and the dialect combo's part in
// them. What the explorer and the properties panel must redraw is asked for through the signals.
class ProjectFiles : public QObject {
    Q_OBJECT

public:
    // `window` parents the dialogs and the projects; `dialectCombo` is the form's dialect choice.
    ProjectFiles(ERScene* scene, ProjectSync* sync, ERView* view, BusySpinnerWidget* spinner,
                 QComboBox* dialectCombo, QWidget* window);

    // Open, Save and Save As: the file dialog, then the file read or written behind the busy overlay.
    void loadDiagram();
    void saveDiagram();
    void saveDiagramAs();
    void writeProject(const QString& path);

    void newProject();
    void newModel();
    void newDiagram();
    void createEmptyProject();
    // Shows `diagram` on the scene, the shown one captured first.
    bool loadDiagramItem(DiagramItem* diagram);
    // A project document or a bare diagram, as Open reads it; false when it cannot be read.
    bool loadProjectOrDiagram(const QJsonObject& root);
    // The scene's content becomes a new project named `projectName` (the default name when empty).
    void adoptLoadedScene(const QString& projectName = QString());

    // Imports: the scene is emptied of what may point at its items, the diagram loaded quietly, then
    // shown fitted and without a file.
    void prepareSceneForImport();
    bool loadImportedJson(const QJsonObject& json);
    void showImportedDiagram();

    // Shows `dialect` in the dialect combo; remembers when the combo cannot show it, so that Save does
    // not write the combo's older text back over it.
    void showDialectInCombo(const QString& dialect, bool quiet);
    // The combo's text becomes the dialect of the scene and the current model, unless it is an older one.
    void takeDialectFromCombo();

signals:
    void sceneSelectionReleaseRequested();
    void relationshipToolResetRequested();
    void projectTreeRebuildRequested();
    // Another diagram (or project) is current: the tree's markers and the name editors follow.
    void currentDiagramShown();
    void detailsRefreshRequested();
    void filePathChanged(const QString& path);

private:
    void showFailure(const QString& title, const QString& text);
    // Shows the new `diagram` on an empty scene as the current diagram; with `newModel` that model becomes
    // current too, in the conceptual dialect.
    void showBlankDiagram(DiagramItem* diagram, ModelItem* newModel);

    QPointer<ERScene> m_scene;
    ProjectSync* m_sync;
    ERView* m_view;
    BusySpinnerWidget* m_spinner;
    QComboBox* m_dialectCombo;
    QWidget* m_window;
    // True while the dialect combo shows an older text than the current model's dialect.
    bool m_dialectComboStale = false;
};
