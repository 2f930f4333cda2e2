#include "dialogs/ItemEditDialog.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>

ItemEditDialog::ItemEditDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void ItemEditDialog::connectButtons(QPushButton* ok, QPushButton* cancel)
{
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* ItemEditDialog::firstViewOf(const QGraphicsItem* item)
{
    const QGraphicsScene* scene = item->scene();
    return scene && !scene->views().isEmpty() ? scene->views().constFirst() : nullptr;
}
