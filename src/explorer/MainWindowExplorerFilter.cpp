// The explorer's filter popup, hidden kinds and search text of MainWindow.
#include "app/MainWindow.h"

#include "explorer/ExplorerFilterProxy.h"
#include "explorer/ProjectTreeModel.h"
#include "ui/ModalSeam.h"
#include "ui_MainWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Lets the user hide kinds of tree items and narrow the tree by a search text.
// m_hiddenExplorerKinds is the state that the popup, the filter proxy and the filter button share:
// the popup reads it to set its boxes and writes it back on Apply or Reset. applyExplorerFilter
// then passes the set and the search text to the proxy. A change of the search text alone takes
// the shorter way through onExplorerSearchTextChanged.
void MainWindow::showExplorerFilterPopup()
{
    // Labels and kinds are paired by position, so an entry added to or moved in one list needs the
    // same change in the other.
    static const char* const labels[] = {"Tables", "Views", "Relationships", "Diagrams",
                                         "Sequences", "Mappings", "Documents"};
    const QStringList kinds{ExplorerKind::Table,    ExplorerKind::View,     ExplorerKind::Relationship,
                            ExplorerKind::Diagram,  ExplorerKind::Sequence, ExplorerKind::Mapping,
                            ExplorerKind::Document};

    QDialog dialog(this, Qt::Popup);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Show these items"), &dialog));
    QList<QCheckBox*> boxes;
    for (int i = 0; i < kinds.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(labels[i]), &dialog);
        // The set holds what is hidden, so a checked box means shown and an empty set checks them
        // all.
        box->setChecked(!m_hiddenExplorerKinds.contains(kinds.at(i)));
        layout->addWidget(box);
        boxes.append(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Reset, &dialog);
    layout->addWidget(buttons);
    // The buttons are a child of the dialog, so this connection and the pointers it captured end
    // with the dialog when the function returns.
    connect(buttons, &QDialogButtonBox::clicked, this,
            [this, buttons, &dialog, boxes, kinds](QAbstractButton* button) {
                onFilterPopupButtonClicked(button, buttons, &dialog, boxes, kinds);
            });
    dialog.adjustSize();
    if (QToolButton* filter = ui->toolButtonFilter)
        dialog.move(filter->mapToGlobal(QPoint(0, filter->height())));
    runModal(dialog);

    // Also undoes the toggle of the checkable button's own click.
    if (ui && ui->toolButtonFilter)
        ui->toolButtonFilter->setChecked(!m_hiddenExplorerKinds.isEmpty());
}

void MainWindow::onFilterPopupButtonClicked(QAbstractButton* button, QDialogButtonBox* buttons, QDialog* dialog,
                                            const QList<QCheckBox*>& boxes, const QStringList& kinds)
{
    const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
    if (role == QDialogButtonBox::ResetRole) {
        // Reset brings back the full tree: it empties the search field as well as the hidden
        // kinds.
        for (QCheckBox* box : boxes)
            box->setChecked(true);
        m_hiddenExplorerKinds.clear();
        if (ui && ui->lineEditSearch)
            ui->lineEditSearch->clear();
    } else if (role == QDialogButtonBox::ApplyRole) {
        // Built afresh from the boxes: with Tables and Views unchecked it holds just those two
        // kinds, whatever was hidden before.
        QSet<QString> hidden;
        for (int i = 0; i < boxes.size() && i < kinds.size(); ++i) {
            if (!boxes.at(i)->isChecked())
                hidden.insert(kinds.at(i));
        }
        m_hiddenExplorerKinds = hidden;
    } else {
        return;
    }
    // Reached by Apply and Reset alone; another role has returned above and leaves the dialog
    // open.
    applyExplorerFilter();
    dialog->accept();
}

// Brings proxy, tree and button in line with the hidden kinds and the search field. The
// comparisons spare the proxy a new filter run when nothing has changed.
void MainWindow::applyExplorerFilter()
{
    if (m_filterProxy) {
        if (m_filterProxy->hiddenKinds() != m_hiddenExplorerKinds)
            m_filterProxy->setHiddenKinds(m_hiddenExplorerKinds);
        if (ui && ui->lineEditSearch) {
            const QString text = ui->lineEditSearch->text().trimmed();
            if (text != m_filterProxy->searchText())
                m_filterProxy->setSearchText(text);
        }
    }
    // Rows that a filter lets back in arrive collapsed in a QTreeView, so the tree is expanded
    // again.
    if (ui && ui->treeViewProject)
        ui->treeViewProject->expandAll();
    // The button stays checked while at least one kind is hidden; a search text doesn't count.
    if (ui && ui->toolButtonFilter)
        ui->toolButtonFilter->setChecked(!m_hiddenExplorerKinds.isEmpty());
}

void MainWindow::onExplorerSearchTextChanged(const QString& text)
{
    if (m_filterProxy) {
        // Blanks around the text don't matter: typing a space after a word leaves the filter as it
        // is.
        const QString trimmed = text.trimmed();
        if (trimmed != m_filterProxy->searchText())
            m_filterProxy->setSearchText(trimmed);
    }
    if (ui && ui->treeViewProject)
        ui->treeViewProject->expandAll();
}
