// Style commands: the colours, text style and group style dialogs, their starting values and targets, and
// the handlers that apply what the dialogs send back to items and to the defaults of new items.
#include "app/MainWindow.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/GroupItem.h"
#include "diagram/items/TextItem.h"
#include "diagram/scene/ERScene.h"
#include "dialogs/ColorsDialog.h"
#include "dialogs/GroupItemStyleDialog.h"
#include "dialogs/TextItemStyleDialog.h"
#include "ui/ModalSeam.h"

#include <QGraphicsItem>

namespace {

// Opens the style dialog that fits the selection and writes back what it sends. A dialog starts
// from built-in values, which give way to stored defaults and then to the first selected item of
// its type. Its applyRequested signal runs the matching handler, which restyles the targeted items
// and, when asked, stores the style for new ones. Selections and scenes can mix item kinds, so the
// type is compared before every static_cast to an item class.
int countSelectedOfType(const ERScene* scene, int type)
{
    if (!scene)
        return 0;
    int n = 0;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    for (const QGraphicsItem* item : selected) {
        if (item->type() == type)
            ++n;
    }
    return n;
}

// SelectedItem for one, SelectedItems for more, AllInDiagram for none or without a scene.
ApplyTarget startingTarget(const ERScene* scene, int type)
{
    // Only the dialog's own type counts: with one entity and three texts selected, the colours
    // dialog starts at SelectedItem.
    const int n = countSelectedOfType(scene, type);
    if (n == 1)
        return ApplyTarget::SelectedItem;
    return n >= 2 ? ApplyTarget::SelectedItems : ApplyTarget::AllInDiagram;
}

// Qt returns selected items in no particular order, so with several of the type selected, which
// one comes first is not fixed.
QGraphicsItem* firstSelectedOfType(const ERScene* scene, int type)
{
    if (!scene)
        return nullptr;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    for (QGraphicsItem* item : selected) {
        if (item->type() == type)
            return item;
    }
    return nullptr;
}

// The items an apply handler reaches: the selection for SelectedItem and SelectedItems, else all.
QList<QGraphicsItem*> applyTargets(const ERScene* scene, ApplyTarget target)
{
    // SelectedItem does not narrow the list to one item; both selection targets give the whole
    // selection. The list is not filtered by type, which is left to the handlers.
    return target == ApplyTarget::SelectedItem || target == ApplyTarget::SelectedItems
               ? scene->selectedItems()
               : scene->items();
}

} // namespace

void MainWindow::on_actionEntity_Colors_triggered()
{
    // Without a scene there is no selection to judge by. The colours dialog still opens with its
    // default scheme, and its handler returns without applying anything.
    if (!m_scene) {
        showColorsDialog();
        return;
    }
    const int texts = countSelectedOfType(m_scene, TextItem::Type);
    const int groups = countSelectedOfType(m_scene, GroupItem::Type);
    const int entities = countSelectedOfType(m_scene, EntityItem::Type);
    // The text and group dialogs need a selection with none of the other two kinds. Two texts and
    // one entity lead to the colours dialog, as does an empty selection.
    if (texts > 0 && groups == 0 && entities == 0)
        showTextStyleDialog();
    else if (groups > 0 && texts == 0 && entities == 0)
        showGroupStyleDialog();
    else
        showColorsDialog();
}

void MainWindow::showEntityColorDialog()
{
    showColorsDialog();
}

void MainWindow::showColorsDialog()
{
    ColorsDialog dialog(this);
    DualThemeColorScheme scheme = ColorsDialog::defaultScheme();
    if (m_scene) {
        // A scheme that is not complete is passed over, so the dialog keeps the built-in one
        // unless an entity is selected.
        if (m_entityColorScheme.isComplete())
            scheme = m_entityColorScheme;
        if (auto* entity = static_cast<EntityItem*>(firstSelectedOfType(m_scene, EntityItem::Type)))
            scheme = entity->dualColorScheme();
    }
    dialog.setScheme(scheme);
    dialog.setApplyTarget(int(startingTarget(m_scene, EntityItem::Type)));
    // The option starts switched off each time, so new entities keep their colours unless the user
    // asks for the change.
    dialog.setUseForNewEntities(false);
    connect(&dialog, &ColorsDialog::applyRequested, this, &MainWindow::onColorsApplyRequested);
    // The dialog is a local object, so runModal must keep control until it closes; the handler
    // runs within that time.
    runModal(dialog);
}

void MainWindow::showTextStyleDialog()
{
    TextItemStyleDialog dialog(this);
    TextItemStyle style = defaultTextItemStyle();
    if (m_scene) {
        if (m_scene->hasDefaultTextStyle())
            style = m_scene->defaultTextStyle();
        // A selected text comes last and so wins over the scene's default and the built-in style.
        if (auto* text = static_cast<TextItem*>(firstSelectedOfType(m_scene, TextItem::Type)))
            style = TextItemStyle{text->font(), text->colorLight(), text->colorDark()};
    }
    dialog.setStyle(style);
    dialog.setApplyTarget(int(startingTarget(m_scene, TextItem::Type)));
    dialog.setUseForNew(false);
    connect(&dialog, &TextItemStyleDialog::applyRequested, this, &MainWindow::onTextStyleApplyRequested);
    runModal(dialog);
}

void MainWindow::showGroupStyleDialog()
{
    GroupItemStyleDialog dialog(this);
    GroupItemStyle style = defaultGroupItemStyle();
    if (m_scene) {
        if (m_scene->hasDefaultGroupStyle())
            style = m_scene->defaultGroupStyle();
        if (auto* group = static_cast<GroupItem*>(firstSelectedOfType(m_scene, GroupItem::Type))) {
            // Values are matched by position: fill, border and text for the light theme, then the
            // same three for the dark one.
            style = GroupItemStyle{group->fillLight(), group->borderLight(), group->textColorLight(),
                                   group->fillDark(),  group->borderDark(),  group->textColorDark()};
        }
    }
    dialog.setStyle(style);
    dialog.setApplyTarget(int(startingTarget(m_scene, GroupItem::Type)));
    dialog.setUseForNew(false);
    connect(&dialog, &GroupItemStyleDialog::applyRequested, this, &MainWindow::onGroupStyleApplyRequested);
    runModal(dialog);
}

void MainWindow::onColorsApplyRequested(DualThemeColorScheme scheme, ApplyTarget target,
                                        bool useForNewEntities)
{
    if (!m_scene)
        return;
    // DefaultsOnly leaves the items alone and goes straight to the storing below, whatever
    // useForNewEntities says.
    if (target != ApplyTarget::DefaultsOnly) {
        const QList<QGraphicsItem*> items = applyTargets(m_scene, target);
        for (QGraphicsItem* item : items) {
            if (item->type() == EntityItem::Type)
                static_cast<EntityItem*>(item)->setColorScheme(scheme);
        }
        if (!useForNewEntities)
            return;
    }
    // The scheme is kept twice: the window's copy is where the next colours dialog starts, the
    // scene's copy is its default for entities.
    m_entityColorScheme = scheme;
    m_scene->setDefaultEntityColors(scheme);
}

void MainWindow::onTextStyleApplyRequested(TextItemStyle style, ApplyTarget target, bool useForNew)
{
    if (!m_scene)
        return;
    if (target != ApplyTarget::DefaultsOnly) {
        // This is a list of its own, so changes to the selection during the loop do not disturb
        // it.
        const QList<QGraphicsItem*> items = applyTargets(m_scene, target);
        for (QGraphicsItem* item : items) {
            if (item->type() != TextItem::Type)
                continue;
            auto* text = static_cast<TextItem*>(item);
            text->setFont(style.font);
            text->setColors(style.colorLight, style.colorDark);
        }
        if (!useForNew)
            return;
    }
    // The scene alone keeps this default, and showTextStyleDialog reads it back from there.
    m_scene->setDefaultTextStyle(style.font, style.colorLight, style.colorDark);
}

void MainWindow::onGroupStyleApplyRequested(GroupItemStyle style, ApplyTarget target, bool useForNew)
{
    if (!m_scene)
        return;
    if (target != ApplyTarget::DefaultsOnly) {
        const QList<QGraphicsItem*> items = applyTargets(m_scene, target);
        for (QGraphicsItem* item : items) {
            if (item->type() == GroupItem::Type) {
                static_cast<GroupItem*>(item)->setColors(style.fillLight, style.borderLight, style.textColorLight,
                                                         style.fillDark, style.borderDark, style.textColorDark);
            }
        }
        if (!useForNew)
            return;
    }
    // The order must match the one in showGroupStyleDialog; swapping two colours here would go
    // unnoticed if they share a type.
    m_scene->setDefaultGroupStyle(style.fillLight, style.borderLight, style.textColorLight, style.fillDark,
                                  style.borderDark, style.textColorDark);
}
