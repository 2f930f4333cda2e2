#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class EntityItem;
class ModelItem;
class ProjectItem;
class TableItem;
class ViewItem;

namespace Ui {
class MainWindow;
}

// Finds the diagram entity that shows a table or view id; null when it is not on the current diagram.
using EntityResolver = std::function<EntityItem*(const QString& id)>;

// The properties panel behind the main window's property tabs. This is its frame so far: it keeps the
// form, holds the entity resolver, declares the signals the window listens to and shows an empty,
// disabled panel. Showing and editing tables and views comes with the properties panel work.
class TableDetailsController : public QObject {
    Q_OBJECT

public:
    // Keeps `ui` (not owned) and ends with the panel empty and disabled.
    TableDetailsController(Ui::MainWindow* ui, QObject* parent);

    void setEntityResolver(EntityResolver resolver);
    // True while the panel fills its grids; its own notifications are ignored meanwhile.
    bool isUpdating() const { return m_updating; }

    // Empties the panel and disables its widgets; the project stays.
    void clear();

    // What the panel shows: the open project, the fallback dialect, and the table or view with its model
    // and the entity that shows it (each may be null). Setting a table or view replaces the other.
    void setProject(ProjectItem* project);
    void setDefaultDialect(const QString& dialect);
    void setTable(ModelItem* model, TableItem* table, EntityItem* entity);
    void setView(ModelItem* model, ViewItem* view, EntityItem* entity);
    ProjectItem* project() const;
    QString defaultDialect() const { return m_defaultDialect; }
    ModelItem* model() const;
    TableItem* table() const;
    ViewItem* view() const;
    EntityItem* entity() const;

signals:
    void objectRenameRequested(const QString& kind, const QString& id, const QString& name);
    void mappingsChanged();
    void columnRemovalRequested(const QString& columnId);
    void columnPresentationChanged();
    void relationshipConstraintRemoved(const QString& relationshipId);

private:
    Ui::MainWindow* m_ui = nullptr;
    QPointer<ProjectItem> m_project;
    QPointer<ModelItem> m_model;
    QPointer<TableItem> m_table;
    QPointer<ViewItem> m_view;
    QPointer<EntityItem> m_entity;
    QString m_defaultDialect;
    EntityResolver m_entityResolver;
    bool m_updating = false;
};
