/*
 * Runs the same checks on the entity dialog and the relationship dialog, so that the two cannot
 * drift apart unnoticed. Each data row carries a value that says which dialog to build; a small
 * factory turns it into a dialog, and the test then handles it through the common QDialog type and
 * looks up its widgets by object name. What differs between the two, such as names, titles and
 * label texts, stands in the rows, and what they share is written out in the test bodies.
 */
#include "TestRegistry.h"

#include "dialogs/EdgeEditDialog.h"
#include "dialogs/EntityEditDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

// The entity and relationship edit dialogs share one shape; each row names the dialog it checks.
namespace {

// Travels through the data tables as a column, so a row can choose a dialog before any dialog
// exists.
enum class Which { Entity, Edge };

// The dialogs get no parent, so the returned pointer is their only owner and each one dies at the
// end of its test.
std::unique_ptr<QDialog> makeDialog(Which which, const QString& title)
{
    if (which == Which::Entity)
        return std::make_unique<EntityEditDialog>(title, nullptr);
    return std::make_unique<EdgeEditDialog>(title, nullptr);
}

} // namespace

// Lets the enum serve as a test data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace, and ahead of the first use of the column
// type.
Q_DECLARE_METATYPE(Which)

class EditDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheName_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        const QString entityLabel = QStringLiteral("labelEntityName");
        const QString edgeLabel = QStringLiteral("labelRelationshipName");
        QTest::newRow("entity named") << Which::Entity << entityLabel << "customer"
                                      << "Entity: customer";
        QTest::newRow("entity empty") << Which::Entity << entityLabel << ""
                                      << "Entity: ";
        // The markers in the name must reach the label unchanged, for this dialog and for the
        // other.
        QTest::newRow("entity placeholder-like") << Which::Entity << entityLabel << "%1 %2"
                                                 << "Entity: %1 %2";
        QTest::newRow("edge two tables") << Which::Edge << edgeLabel
                                         << QStringLiteral("orders \u2014 customers")
                                         << QStringLiteral("Relationship: orders \u2014 customers");
        QTest::newRow("edge empty") << Which::Edge << edgeLabel << ""
                                    << "Relationship: ";
        QTest::newRow("edge placeholder-like") << Which::Edge << edgeLabel << "%1 %2"
                                               << "Relationship: %1 %2";
    }

    void showsTheName()
    {
        QFETCH(Which, which);
        QFETCH(QString, labelName);
        QFETCH(QString, title);
        QFETCH(QString, label);
        auto dialog = makeDialog(which, title);
        auto* nameLabel = dialog->findChild<QLabel*>(labelName);
        QVERIFY(nameLabel);
        QCOMPARE(nameLabel->text(), label);
    }

    void formShape_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("windowTitle");
        QTest::newRow("entity") << Which::Entity << "EntityEditDialog"
                                << "Edit Entity";
        QTest::newRow("edge") << Which::Edge << "EdgeEditDialog"
                              << "Edit Relationship";
    }

    // The title passed in plays no part here: window title and object name are fixed for each
    // dialog and must not depend on it.
    void formShape()
    {
        QFETCH(Which, which);
        QFETCH(QString, objectName);
        QFETCH(QString, windowTitle);
        auto dialog = makeDialog(which, QStringLiteral("t"));
        QCOMPARE(dialog->objectName(), objectName);
        QCOMPARE(dialog->windowTitle(), windowTitle);
        QCOMPARE(dialog->size(), QSize(480, 360));
        QVERIFY(dialog->isModal());
        QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* details = dialog->findChild<QGroupBox*>(QStringLiteral("grpBoxDetails"));
        QVERIFY(details);
        // Searches all levels below the box, so even a nested widget would fail the check.
        QVERIFY(details->findChildren<QWidget*>().isEmpty());
        QCOMPARE(details->title(), QStringLiteral("Details"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("pushButtonOK"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"));
        QVERIFY(ok && cancel);
        QVERIFY(ok->isDefault());
        // The text includes the ampersand that marks the shortcut letter, so this pins Alt+O and
        // Alt+C along with the words.
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
    }

    void buttonsCloseTheDialog_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // Builds four rows, both buttons for both dialogs, tagged for example "entity ok" and
        // "edge cancel"; the prefix keeps the tags distinct.
        for (Which which : {Which::Entity, Which::Edge}) {
            const char* prefix = which == Which::Entity ? "entity " : "edge ";
            QTest::newRow(qPrintable(prefix + QStringLiteral("ok")))
                << which << "pushButtonOK" << int(QDialog::Accepted);
            QTest::newRow(qPrintable(prefix + QStringLiteral("cancel")))
                << which << "pushButtonCancel" << int(QDialog::Rejected);
        }
    }

    void buttonsCloseTheDialog()
    {
        QFETCH(Which, which);
        QFETCH(QString, button);
        QFETCH(int, result);
        auto dialog = makeDialog(which, QStringLiteral("t"));
        auto* push = dialog->findChild<QPushButton*>(button);
        QVERIFY(push);
        // Queued before exec(), which does not return until the dialog closes; the modal loop
        // delivers the click, and the button's result becomes the return value.
        QTimer::singleShot(0, push, [push]() { push->click(); });
        QCOMPARE(dialog->exec(), result);
    }
};

TESSVAR_TEST(EditDialogsTest)
#include "EditDialogsTest.moc"
