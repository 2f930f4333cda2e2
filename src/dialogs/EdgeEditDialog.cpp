#include "dialogs/EdgeEditDialog.h"

#include "diagram/edges/EdgeItem.h"
#include "ui_EdgeEditDialog.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>

EdgeEditDialog::EdgeEditDialog(const QString& title, QWidget* parent)
    : QDialog(parent), ui(new Ui::EdgeEditDialog)
{
    ui->setupUi(this);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->labelRelationshipName->setText(tr("Relationship: %1").arg(title));
}

EdgeEditDialog::~EdgeEditDialog()
{
    delete ui;
}

void EdgeEditDialog::runFor(EdgeItem* edge)
{
    if (!edge)
        return;
    QWidget* parent = nullptr;
    if (edge->scene() && !edge->scene()->views().isEmpty())
        parent = edge->scene()->views().constFirst();
    const QString t1 = edge->fromEntity() ? edge->fromEntity()->title() : QString();
    const QString t2 = edge->toEntity() ? edge->toEntity()->title() : QString();
    const QString text = !t1.isEmpty() || !t2.isEmpty() ? tr("%1 \u2014 %2").arg(t1, t2) : tr("Relationship");
    // Held by a guard: the parent view may go away, and take the dialog with it, while the dialog runs its
    // own event loop.
    QPointer<EdgeEditDialog> dialog = new EdgeEditDialog(text, parent);
    dialog->exec();
    delete dialog.data();
}

void EdgeEditDialog::on_pushButtonOK_clicked()
{
    accept();
}

void EdgeEditDialog::on_pushButtonCancel_clicked()
{
    reject();
}
