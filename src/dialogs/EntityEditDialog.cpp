#include "dialogs/EntityEditDialog.h"

#include "ui_EntityEditDialog.h"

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

void EntityEditDialog::on_pushButtonOK_clicked()
{
    accept();
}

void EntityEditDialog::on_pushButtonCancel_clicked()
{
    reject();
}
