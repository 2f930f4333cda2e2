#pragma once

// The properties panel on its own widget, shown as a window of its own, with a small project: a
// model "M" (PostgreSQL) holding table "T" (columns id, name, amount) shown by an entity on a scene.

#include "details/TableDetailsController.h"
#include "details/TablePropertiesPanel.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "model/ColumnItem.h"
#include "model/ConstraintItem.h"
#include "model/IndexItem.h"
#include "model/MappingItem.h"
#include "model/ModelItem.h"
#include "model/ProjectItem.h"
#include "model/RelationshipItem.h"
#include "model/TableItem.h"
#include "model/ViewItem.h"
#include "ui_TablePropertiesPanel.h"

#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace detailstest {

using tessvar_test::answerNextModal;

// The panel's grids, as the views of its form show them.
class PanelGrids {
public:
    explicit PanelGrids(const Ui::TablePropertiesPanel* form) : ui(form) {}
    QStandardItemModel* properties() const { return of(ui->tableViewPhysical); }
    QStandardItemModel* columns() const { return of(ui->tableViewColumns); }
    QStandardItemModel* constraints() const { return of(ui->tableViewConstraints); }
    QStandardItemModel* constraintColumns() const { return of(ui->tableViewConsColumns); }
    QStandardItemModel* indexes() const { return of(ui->tableViewIndexes); }
    QStandardItemModel* indexColumns() const { return of(ui->tableViewIndColumns); }
    QStandardItemModel* governance() const { return of(ui->tableViewGovernance); }
    QStandardItemModel* mappings() const { return of(ui->treeViewMappings); }

private:
    static QStandardItemModel* of(const QAbstractItemView* view)
    {
        return qobject_cast<QStandardItemModel*>(view->model());
    }

    const Ui::TablePropertiesPanel* ui;
};

// What a message box showed.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Closes the next message box with the button whose text is `buttonText` (its escape button when empty).
inline void answerNextMessageBox(std::shared_ptr<SeenBox> seen, const QString& buttonText = QString())
{
    answerNextModal([seen, buttonText](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        if (seen) {
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->format = box->textFormat();
        }
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons) {
            if (!buttonText.isEmpty() && b->text() == buttonText) {
                b->click();
                return;
            }
        }
        if (QAbstractButton* escape = box->escapeButton())
            escape->click();
        else
            box->done(0);
    });
}

// Picks the action of that text in the next popup menu.
inline void pickNextMenuAction(const QString& text)
{
    answerNextModal([text](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu) {
            w->close();
            return;
        }
        const QList<QAction*> actions = menu->actions();
        for (QAction* a : actions) {
            if (a->text() == text) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
}

inline ColumnItem* addColumn(TableItem* table, const QString& name, const QString& type, bool nullable = true)
{
    ColumnItem* column = table->addColumn();
    column->setName(name);
    column->setDataType(type);
    column->setNullable(nullable);
    return column;
}

inline int rowOfKey(QStandardItemModel* model, const QString& key)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data(Qt::UserRole + 1).toString() == key)
            return r;
    }
    return -1;
}

inline int entityRow(const EntityItem* entity, const QString& name)
{
    for (int i = 0; i < entity->attributeCount(); ++i) {
        if (entity->attributeName(i) == name)
            return i;
    }
    return -1;
}

// Sets a cell's text as an edit of the user does (itemChanged follows).
inline void editCell(QStandardItemModel* model, int row, int column, const QString& text)
{
    QStandardItem* item = model->item(row, column);
    QVERIFY(item);
    item->setText(text);
}

inline void setCheck(QStandardItemModel* model, int row, int column, bool checked)
{
    QStandardItem* item = model->item(row, column);
    QVERIFY(item);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Lets queued refreshes and deferred signals run.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct PanelFixture {
    TablePropertiesPanel window;
    Ui::TablePropertiesPanel& ui = *window.form();
    std::unique_ptr<ProjectItem> project;
    ModelItem* model = nullptr;
    TableItem* table = nullptr;
    ColumnItem* id = nullptr;
    ColumnItem* name = nullptr;
    ColumnItem* amount = nullptr;
    ERScene scene;
    EntityItem* entity = nullptr;
    TableDetailsController* panel = nullptr;

    PanelFixture()
    {
        window.resize(1200, 800);
        project = std::make_unique<ProjectItem>();
        model = project->addModel();
        model->setName(QStringLiteral("M"));
        model->setDialect(QStringLiteral("PostgreSQL"));
        table = model->addTable();
        table->setName(QStringLiteral("T"));
        table->setSchema(QStringLiteral("public"));
        id = addColumn(table, QStringLiteral("id"), QStringLiteral("BIGINT"), false);
        name = addColumn(table, QStringLiteral("name"), QStringLiteral("VARCHAR(40)"));
        amount = addColumn(table, QStringLiteral("amount"), QStringLiteral("NUMERIC(10,2)"));
        entity = new EntityItem(QStringLiteral("T"), QSizeF(200, 100));
        entity->setId(table->id());
        scene.addItem(entity);
        const QList<ColumnItem*> columns = table->columns();
        for (ColumnItem* c : columns)
            entity->addAttribute(c->name(), c->displayType(), false, false, false, false);
        panel = new TableDetailsController(&ui, &window);
        panel->setProject(project.get());
        panel->setDefaultDialect(QStringLiteral("Conceptual ER"));
    }

    ~PanelFixture()
    {
        // The panel goes with the window; the project and the scene after it.
        delete panel;
        panel = nullptr;
    }

    PanelGrids grids() const { return PanelGrids(&ui); }
    void showTable() { panel->setTable(model, table, entity); }

    // Adds a constraint of that kind as the user does: the Add button, then the kind in its menu.
    void addConstraint(int kind)
    {
        static const QHash<int, QString> menuTexts{
            {ConstraintItem::PrimaryKey, QStringLiteral("Primary Key")},
            {ConstraintItem::ForeignKey, QStringLiteral("Foreign Key")},
            {ConstraintItem::Unique, QStringLiteral("Unique")},
            {ConstraintItem::Check, QStringLiteral("Check")}};
        pickNextMenuAction(menuTexts.value(kind));
        ui.toolButtonAddConstraint->click();
    }
};

} // namespace detailstest
