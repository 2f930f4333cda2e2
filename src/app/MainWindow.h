#pragma once

#include <QMainWindow>
#include <QString>

class AutoLayoutCommand;
class BusySpinnerWidget;
class CanvasTools;
class DatabaseImportCommand;
class DiagramItem;
class ERScene;
class ExchangeCommands;
class ModelItem;
class ProjectExplorer;
class ProjectFiles;
class ProjectItem;
class ProjectSync;
class QComboBox;
class QLineEdit;
class StyleCommands;
class TableDetailsController;
class WindowStatusBar;
class WindowTheme;

namespace Ui {
class MainWindow;
}

// The one top-level window: the shell that holds the form, the one scene, the project with its current
// model and diagram, the properties panel and the busy overlay, and connects the menus and tool bars to
// the collaborators that carry the commands: ProjectFiles, ExchangeCommands, DatabaseImportCommand,
// CanvasTools, StyleCommands, AutoLayoutCommand, WindowTheme and WindowStatusBar. The explorer is a
// widget of its own (explorer/ProjectExplorer); the window keeps the bar of name editors with the dialect
// box (MainWindowNameEditors.cpp) and the deletion of the diagram selection (MainWindowDeleteSelection.cpp).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Read access for the commands of other subsystems and for tests.
    Ui::MainWindow* form() const { return ui; }
    ERScene* scene() const { return m_scene; }
    ProjectSync* sync() const { return m_sync; }
    ProjectItem* project() const;
    ModelItem* currentModel() const;
    DiagramItem* currentDiagram() const;
    BusySpinnerWidget* spinner() const { return m_spinner; }
    ProjectExplorer* explorer() const { return m_explorer; }
    ProjectFiles* files() const { return m_files; }
    ExchangeCommands* exchange() const { return m_exchange; }
    DatabaseImportCommand* databaseImport() const { return m_databaseImport; }
    CanvasTools* tools() const { return m_tools; }
    StyleCommands* styles() const { return m_styles; }
    WindowTheme* theme() const { return m_theme; }
    WindowStatusBar* statusControls() const { return m_statusBar; }
    TableDetailsController* details() const { return m_details; }

    // The information box of the commands that are not there yet.
    void showNotImplemented(const QString& feature);

private slots:
    void refreshNameEditors();
    void onProjectNameEditingFinished();
    void onModelNameEditingFinished();
    void onDiagramNameEditingFinished();
    void onDialectChanged(const QString& text);
    void deleteSelection();

private:
    // Shows or hides the sidebar, with the menu text that says what the next use does.
    void toggleSidebar();

    Ui::MainWindow* ui = nullptr;
    ERScene* m_scene = nullptr;
    ProjectSync* m_sync = nullptr;
    BusySpinnerWidget* m_spinner = nullptr;
    ProjectExplorer* m_explorer = nullptr;
    ProjectFiles* m_files = nullptr;
    ExchangeCommands* m_exchange = nullptr;
    DatabaseImportCommand* m_databaseImport = nullptr;
    CanvasTools* m_tools = nullptr;
    StyleCommands* m_styles = nullptr;
    AutoLayoutCommand* m_autoLayout = nullptr;
    WindowTheme* m_theme = nullptr;
    WindowStatusBar* m_statusBar = nullptr;
    QLineEdit* m_projectNameEdit = nullptr;
    QLineEdit* m_modelNameEdit = nullptr;
    QLineEdit* m_diagramNameEdit = nullptr;
    QComboBox* m_dialectCombo = nullptr;
    TableDetailsController* m_details = nullptr;
};
