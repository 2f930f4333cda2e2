// Style commands: the colours, text style and group style dialogs, their starting values and targets, and
// the handlers that apply what the dialogs send back to items and to the defaults of new items.
#include "app/StyleCommands.h"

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
    const int n = countSelectedOfType(scene, type);
    if (n == 1)
        return ApplyTarget::SelectedItem;
    return n >= 2 ? ApplyTarget::SelectedItems : ApplyTarget::AllInDiagram;
}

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
    return target == ApplyTarget::SelectedItem || target == ApplyTarget::SelectedItems
               ? scene->selectedItems()
               : scene->items();
}

// Reaches each item of that type the target takes in (none for DefaultsOnly); true when the defaults of
// new items take the style too.
template <typename Item, typename ToItem>
bool applyToItems(const ERScene* scene, ApplyTarget target, bool useForNew, ToItem toItem)
{
    if (target == ApplyTarget::DefaultsOnly)
        return true;
    const QList<QGraphicsItem*> items = applyTargets(scene, target);
    for (QGraphicsItem* item : items) {
        if (item->type() == Item::Type)
            toItem(static_cast<Item*>(item));
    }
    return useForNew;
}

TextItemStyle styleOf(const TextItem* text)
{
    return TextItemStyle{text->font(), text->colorLight(), text->colorDark()};
}

GroupItemStyle styleOf(const GroupItem* group)
{
    return GroupItemStyle{group->fillLight(), group->borderLight(), group->textColorLight(),
                          group->fillDark(),  group->borderDark(),  group->textColorDark()};
}

// The style a dialog starts from: the first selected item's own, else `style`.
template <typename Item, typename Style> Style startingStyle(const ERScene* scene, const Style& style)
{
    if (auto* item = static_cast<Item*>(firstSelectedOfType(scene, Item::Type)))
        return styleOf(item);
    return style;
}

// Runs a style dialog that starts on the target the selection of that item type suggests; what it sends
// back goes to `apply`.
template <typename Dialog, typename Apply>
void runStyleDialog(Dialog& dialog, const ERScene* scene, int itemType, StyleCommands* commands, Apply apply)
{
    dialog.setApplyTarget(int(startingTarget(scene, itemType)));
    QObject::connect(&dialog, &Dialog::applyRequested, commands, apply);
    runModal(dialog);
}

// The text or group style dialog: it starts from the selected item's style, else `sceneStyle`, on the
// target the selection suggests and without "use for new".
template <typename Item, typename Dialog, typename Style, typename Apply>
void runItemStyleDialog(Dialog& dialog, const ERScene* scene, const Style& sceneStyle,
                        StyleCommands* commands, Apply apply)
{
    dialog.setStyle(startingStyle<Item>(scene, sceneStyle));
    dialog.setUseForNew(false);
    runStyleDialog(dialog, scene, Item::Type, commands, apply);
}

} // namespace

StyleCommands::StyleCommands(ERScene* scene, QWidget* dialogParent)
    : QObject(dialogParent), m_scene(scene), m_dialogParent(dialogParent)
{
}

void StyleCommands::showDialogForSelection()
{
    if (!m_scene) {
        showColorsDialog();
        return;
    }
    const int texts = countSelectedOfType(m_scene, TextItem::Type);
    const int groups = countSelectedOfType(m_scene, GroupItem::Type);
    const int entities = countSelectedOfType(m_scene, EntityItem::Type);
    if (texts > 0 && groups == 0 && entities == 0)
        showTextStyleDialog();
    else if (groups > 0 && texts == 0 && entities == 0)
        showGroupStyleDialog();
    else
        showColorsDialog();
}

void StyleCommands::showColorsDialog()
{
    ColorsDialog dialog(m_dialogParent);
    DualThemeColorScheme scheme = ColorsDialog::defaultScheme();
    if (m_scene) {
        if (m_entityColorScheme.isComplete())
            scheme = m_entityColorScheme;
        if (auto* entity = static_cast<EntityItem*>(firstSelectedOfType(m_scene, EntityItem::Type)))
            scheme = entity->dualColorScheme();
    }
    dialog.setScheme(scheme);
    dialog.setUseForNewEntities(false);
    runStyleDialog(dialog, m_scene, EntityItem::Type, this, &StyleCommands::applyColors);
}

void StyleCommands::showTextStyleDialog()
{
    TextItemStyleDialog dialog(m_dialogParent);
    const bool sceneDefault = m_scene && m_scene->hasDefaultTextStyle();
    runItemStyleDialog<TextItem>(dialog, m_scene,
                                 sceneDefault ? m_scene->defaultTextStyle() : defaultTextItemStyle(), this,
                                 &StyleCommands::applyTextStyle);
}

void StyleCommands::showGroupStyleDialog()
{
    GroupItemStyleDialog dialog(m_dialogParent);
    const bool sceneDefault = m_scene && m_scene->hasDefaultGroupStyle();
    runItemStyleDialog<GroupItem>(dialog, m_scene,
                                  sceneDefault ? m_scene->defaultGroupStyle() : defaultGroupItemStyle(), this,
                                  &StyleCommands::applyGroupStyle);
}

void StyleCommands::applyColors(DualThemeColorScheme scheme, ApplyTarget target, bool useForNewEntities)
{
    if (!m_scene || !applyToItems<EntityItem>(m_scene, target, useForNewEntities,
                                              [&](EntityItem* entity) { entity->setColorScheme(scheme); }))
        return;
    m_entityColorScheme = scheme;
    m_scene->setDefaultEntityColors(scheme);
}

void StyleCommands::applyTextStyle(TextItemStyle style, ApplyTarget target, bool useForNew)
{
    const auto toText = [&](TextItem* text) {
        text->setFont(style.font);
        text->setColors(style.colorLight, style.colorDark);
    };
    if (!m_scene || !applyToItems<TextItem>(m_scene, target, useForNew, toText))
        return;
    m_scene->setDefaultTextStyle(style.font, style.colorLight, style.colorDark);
}

void StyleCommands::applyGroupStyle(GroupItemStyle style, ApplyTarget target, bool useForNew)
{
    const auto toGroup = [&](GroupItem* group) {
        group->setColors(style.fillLight, style.borderLight, style.textColorLight, style.fillDark,
                         style.borderDark, style.textColorDark);
    };
    if (!m_scene || !applyToItems<GroupItem>(m_scene, target, useForNew, toGroup))
        return;
    m_scene->setDefaultGroupStyle(style.fillLight, style.borderLight, style.textColorLight, style.fillDark,
                                  style.borderDark, style.textColorDark);
}
