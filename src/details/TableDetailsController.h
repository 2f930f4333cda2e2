#pragma once

#include <QObject>
#include <QString>

#include <functional>

class EntityItem;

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

    // Empties the panel and disables its widgets.
    void clear();

signals:
    void objectRenameRequested(const QString& kind, const QString& id, const QString& name);
    void mappingsChanged();
    void columnRemovalRequested(const QString& columnId);
    void columnPresentationChanged();
    void relationshipConstraintRemoved(const QString& relationshipId);

private:
    Ui::MainWindow* m_ui = nullptr;
    EntityResolver m_entityResolver;
    bool m_updating = false;
};
