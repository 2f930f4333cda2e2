#include "dialogs/EntityEditDialog.h"

#include "diagram/items/EntityItem.h"
#include "ui_EntityEditDialog.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>

EntityEditDialog::EntityEditDialog(const QString& title, QWidget* parent)
    : QDialog(parent), ui(new Ui::EntityEditDialog)
{
    ui->setupUi(this);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->labelEntityName->setText(tr("Entity: %1").arg(title));
}

EntityEditDialog::~EntityEditDialog()
{
    delete ui;
}

void EntityEditDialog::runFor(EntityItem* entity)
{
    if (!entity)
        return;
    QWidget* parent = nullptr;
    if (entity->scene() && !entity->scene()->views().isEmpty())
        parent = entity->scene()->views().constFirst();
    // Held by a guard: the parent view may go away, and take the dialog with it, while the dialog runs its
    // own event loop.
    QPointer<EntityEditDialog> dialog = new EntityEditDialog(entity->title(), parent);
    dialog->exec();
    delete dialog.data();
}

void EntityEditDialog::on_pushButtonOK_clicked()
{
    accept();
}

void EntityEditDialog::on_pushButtonCancel_clicked()
{
    reject();
}
