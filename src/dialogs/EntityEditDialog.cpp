#include "dialogs/EntityEditDialog.h"

#include "diagram/items/EntityItem.h"
#include "ui_EntityEditDialog.h"

EntityEditDialog::EntityEditDialog(const QString& title, QWidget* parent)
    : ItemEditDialog(parent), ui(new Ui::EntityEditDialog)
{
    ui->setupUi(this);
    connectButtons(ui->pushButtonOK, ui->pushButtonCancel);
    ui->labelEntityName->setText(tr("Entity: %1").arg(title));
}

EntityEditDialog::~EntityEditDialog()
{
    delete ui;
}

void EntityEditDialog::runFor(EntityItem* entity)
{
    if (entity)
        runOver<EntityEditDialog>(entity, entity->title());
}
