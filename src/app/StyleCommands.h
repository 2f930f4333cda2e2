#pragma once

#include "diagram/style/ApplyTarget.h"
#include "diagram/style/DualThemeColorScheme.h"
#include "diagram/style/GroupItemStyle.h"
#include "diagram/style/TextItemStyle.h"

#include <QObject>
#include <QPointer>

class ERScene;
class QWidget;

// The style commands of the window: the colours, text style and group style dialogs with their starting
// values and targets, and the application of what they send back to items and to the defaults of new
// items.
class StyleCommands : public QObject {
    Q_OBJECT

public:
    // The dialogs open over `dialogParent`, which also owns the commands.
    StyleCommands(ERScene* scene, QWidget* dialogParent);

    // The Entity Colors command: the text or group style dialog when only texts or only groups are
    // selected, else the colours dialog.
    void showDialogForSelection();
    void showColorsDialog();
    void showTextStyleDialog();
    void showGroupStyleDialog();

    void applyColors(DualThemeColorScheme scheme, ApplyTarget target, bool useForNewEntities);
    void applyTextStyle(TextItemStyle style, ApplyTarget target, bool useForNew);
    void applyGroupStyle(GroupItemStyle style, ApplyTarget target, bool useForNew);

    // The scheme last chosen for new entities; incomplete until one was.
    const DualThemeColorScheme& entityColorScheme() const { return m_entityColorScheme; }

private:
    QPointer<ERScene> m_scene;
    QWidget* m_dialogParent;
    DualThemeColorScheme m_entityColorScheme;
};
