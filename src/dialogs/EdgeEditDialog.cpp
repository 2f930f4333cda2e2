/*
 * Builds a title from the two entities an edge joins and shows it in a dialog run through runOver.
 */
#include "dialogs/EdgeEditDialog.h"

#include "diagram/edges/EdgeItem.h"
#include "ui_EdgeEditDialog.h"

EdgeEditDialog::EdgeEditDialog(const QString& title, QWidget* parent)
    : ItemEditDialog(parent), ui(new Ui::EdgeEditDialog)
{
    ui->setupUi(this);
    connectButtons(ui->pushButtonOK, ui->pushButtonCancel);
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
    const QString t1 = edge->fromEntity() ? edge->fromEntity()->title() : QString();
    const QString t2 = edge->toEntity() ? edge->toEntity()->title() : QString();
    // One title is enough for the joined form. Passing both to a single arg() keeps a "%2" inside
    // the first title from being replaced.
    const QString text = !t1.isEmpty() || !t2.isEmpty() ? tr("%1 \u2014 %2").arg(t1, t2) : tr("Relationship");
    runOver<EdgeEditDialog>(edge, text);
}
