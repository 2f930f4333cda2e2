/*
 * Checks the relationship dialog from outside, finding its widgets by object name, so renaming one
 * in the form breaks these tests. Each test builds its own dialog without a parent. Label and form
 * are read without showing it; only the button test runs it modally.
 */
#include "TestRegistry.h"

#include "dialogs/EdgeEditDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class EdgeEditDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheRelationship_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("two tables") << QStringLiteral("orders \u2014 customers")
                                    << QStringLiteral("Relationship: orders \u2014 customers");
        QTest::newRow("empty") << ""
                               << "Relationship: ";
        // A title with place markers must come out verbatim; it would be altered if text were
        // filled in again after the title went in.
        QTest::newRow("placeholder-like") << "%1 %2"
                                          << "Relationship: %1 %2";
    }

    void showsTheRelationship()
    {
        QFETCH(QString, title);
        QFETCH(QString, label);
        EdgeEditDialog dialog(title, nullptr);
        auto* nameLabel = dialog.findChild<QLabel*>(QStringLiteral("labelRelationshipName"));
        QVERIFY(nameLabel);
        QCOMPARE(nameLabel->text(), label);
    }

    void formShape()
    {
        EdgeEditDialog dialog(QStringLiteral("r"), nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("EdgeEditDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Relationship"));
        QCOMPARE(dialog.size(), QSize(480, 360));
        QVERIFY(dialog.isModal());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* details = dialog.findChild<QGroupBox*>(QStringLiteral("grpBoxDetails"));
        QVERIFY(details);
        // The search covers all levels, so the details box must hold no widget at all.
        QVERIFY(details->findChildren<QWidget*>().isEmpty());
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOK"));
        QVERIFY(ok && ok->isDefault());
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCancel")));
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
        EdgeEditDialog dialog(QStringLiteral("r"), nullptr);
        auto* push = dialog.findChild<QPushButton*>(button);
        QVERIFY(push);
        // exec() blocks in its own event loop, so the click is queued beforehand and delivered
        // once that loop runs. The button is the timer's context, so nothing fires if it is gone.
        QTimer::singleShot(0, push, [push]() { push->click(); });
        QCOMPARE(dialog.exec(), result);
    }
};

TESSVAR_TEST(EdgeEditDialogTest)
#include "EdgeEditDialogTest.moc"
