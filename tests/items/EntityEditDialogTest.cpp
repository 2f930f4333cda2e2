/*
 * Checks the entity edit dialog from outside: the title shown in its label, the form's fixed
 * shape, and the result each button gives. Widgets are found by object name, so those names are
 * part of what the tests hold in place.
 */
#include "TestRegistry.h"

#include "dialogs/EntityEditDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class EntityEditDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The last row makes sure a title is not itself read as a pattern: "%1 %2" has to appear
    // unchanged, which a further arg() call on the finished text would break.
    void showsTheEntityTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("named") << "customer"
                               << "Entity: customer";
        QTest::newRow("empty") << ""
                               << "Entity: ";
        QTest::newRow("placeholder-like") << "%1 %2"
                                          << "Entity: %1 %2";
    }

    void showsTheEntityTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, label);
        EntityEditDialog dialog(title, nullptr);
        auto* nameLabel = dialog.findChild<QLabel*>(QStringLiteral("labelEntityName"));
        QVERIFY(nameLabel);
        QCOMPARE(nameLabel->text(), label);
    }

    void formShape()
    {
        EntityEditDialog dialog(QStringLiteral("t"), nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("EntityEditDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Entity"));
        QCOMPARE(dialog.size(), QSize(480, 360));
        QVERIFY(dialog.isModal());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* details = dialog.findChild<QGroupBox*>(QStringLiteral("grpBoxDetails"));
        QVERIFY(details);
        QCOMPARE(details->title(), QStringLiteral("Details"));
        // findChildren() searches all levels, so the group has to hold no widget at any depth.
        QVERIFY(details->findChildren<QWidget*>().isEmpty());
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOK"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCancel"));
        QVERIFY(ok && cancel);
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
        QVERIFY(ok->isDefault());
    }

    void buttonsCloseTheDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "pushButtonOK" << int(QDialog::Accepted);
        QTest::newRow("cancel") << "pushButtonCancel" << int(QDialog::Rejected);
    }

    void buttonsCloseTheDialog()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        EntityEditDialog dialog(QStringLiteral("t"), nullptr);
        auto* push = dialog.findChild<QPushButton*>(button);
        QVERIFY(push);
        // exec() blocks until the dialog closes, so the click is queued first and runs in the
        // dialog's own event loop. The button is the timer's context, so the click is dropped if
        // the button is gone.
        QTimer::singleShot(0, push, [push]() { push->click(); });
        QCOMPARE(dialog.exec(), result);
    }
};

TESSVAR_TEST(EntityEditDialogTest)
#include "EntityEditDialogTest.moc"
