/*
 * Holds the about card to its exact text, its fixed look and the ways it closes. The tests build
 * the dialog on the heap and look its widgets up by object name, so those names are part of what
 * is checked. A card that closes also deletes itself, which is why a QPointer holds it: the
 * pointer turns null once the object is gone. Tests that never show the card delete it by hand at
 * their end.
 */
#include "TestRegistry.h"

#include "DialogTestSupport.h"

#include "dialogs/AboutDialog.h"

#include <QDialogButtonBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

using namespace dialog_test;

// The class sits in a source file, so the moc output included at the bottom is what supplies the
// code behind Q_OBJECT and the private slots.
class AboutDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    void sixLines_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("fifth");
        const QString year = QStringLiteral(TESSVAR_BUILD_YEAR);
        QTest::newRow("as main sets it") << "0.1.353" << "Brisvane" << "Version 0.1.353"
                                         << QStringLiteral("\u00A9 ") + year + QStringLiteral(" Brisvane. All rights reserved.");
        // An empty version leaves "Version " with its trailing blank, so the line is expected
        // neither trimmed nor dropped.
        QTest::newRow("no version") << "" << "Brisvane" << "Version "
                                    << QStringLiteral("\u00A9 ") + year + QStringLiteral(" Brisvane. All rights reserved.");
        QTest::newRow("organisation read from the application")
            << "2.0" << "Someone Else" << "Version 2.0"
            << QStringLiteral("\u00A9 ") + year + QStringLiteral(" Someone Else. All rights reserved.");
    }

    void sixLines()
    {
        QFETCH(QString, version);
        QFETCH(QString, organisation);
        QFETCH(QString, first);
        QFETCH(QString, fifth);
        // Version and organisation are global to the process. They are saved here and put back
        // right after the dialog is built, so later tests see the old values. This also means the
        // card has to take its text in the constructor: reading the values later would show the
        // old ones.
        const QString oldVersion = QCoreApplication::applicationVersion();
        const QString oldOrganisation = QCoreApplication::organizationName();
        QCoreApplication::setApplicationVersion(version);
        QCoreApplication::setOrganizationName(organisation);
        QPointer<AboutDialog> dialog = new AboutDialog(nullptr);
        QCoreApplication::setApplicationVersion(oldVersion);
        QCoreApplication::setOrganizationName(oldOrganisation);
        auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEditAbout"));
        QVERIFY(text);
        const QStringList expected = {
            first, QString(),
            QStringLiteral("tessvar is a desktop application for designing, visualizing and managing database "
                           "metadata and entity-relationship diagrams."),
            QString(), fifth, QString()};
        QCOMPARE(text->toPlainText().split(QLatin1Char('\n')), expected);
        // The expected line uses the same macro as the test data, so a year of the wrong length
        // could match on both sides. The length is checked apart for that reason.
        QCOMPARE(QString::fromLatin1(TESSVAR_BUILD_YEAR).size(), 4);
        delete dialog;
    }

    void cardShape()
    {
        QPointer<AboutDialog> dialog = new AboutDialog(nullptr);
        QCOMPARE(dialog->objectName(), QStringLiteral("AboutDialog"));
        QVERIFY(dialog->metaObject() == &AboutDialog::staticMetaObject);
        // Size, minimum and maximum are equal, which fixes the card at 620 by 428.
        QCOMPARE(dialog->size(), QSize(620, 428));
        QCOMPARE(dialog->minimumSize(), QSize(620, 428));
        QCOMPARE(dialog->maximumSize(), QSize(620, 428));
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        // windowType() masks the hint bits away, so this holds with the frameless hint set.
        QCOMPARE(dialog->windowType(), Qt::Dialog);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!dialog->autoFillBackground());
        for (const char* name : {"frameChrome", "frameCentral", "frostedPane"})
            QVERIFY(dialog->findChild<QFrame*>(QString::fromLatin1(name))->testAttribute(Qt::WA_StyledBackground));

        // The cast gives null both for a missing effect and for one of another kind, so the check
        // below has to come before the shadow's values are read.
        auto* chromeShadow = qobject_cast<QGraphicsDropShadowEffect*>(
            dialog->findChild<QFrame*>(QStringLiteral("frameChrome"))->graphicsEffect());
        QVERIFY(chromeShadow);
        QCOMPARE(chromeShadow->blurRadius(), 28.0);
        QCOMPARE(chromeShadow->color(), QColor(0, 0, 0, 180));
        QCOMPARE(chromeShadow->offset(), QPointF(0, 6));
        for (const char* name : {"labelTitle", "labelAuthor"}) {
            auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(
                dialog->findChild<QLabel*>(QString::fromLatin1(name))->graphicsEffect());
            QVERIFY(shadow);
            QCOMPARE(shadow->blurRadius(), 16.0);
            QCOMPARE(shadow->color(), QColor(255, 255, 255, 150));
            QCOMPARE(shadow->offset(), QPointF(1, 1));
        }

        auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEditAbout"));
        QVERIFY(text->isReadOnly());
        // With no caret width and no focus, the read-only text shows no sign of being an edit
        // field.
        QCOMPARE(text->cursorWidth(), 0);
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);
        QVERIFY(buttons->centerButtons());
        delete dialog;
    }

    // The card names the program and nothing else: title, subtitle and window title.
    void namesOnlyTheProgram()
    {
        QPointer<AboutDialog> dialog = new AboutDialog(nullptr);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("labelTitle"))->text(), QStringLiteral("tessvar"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("labelAuthor"))->text(),
                 QStringLiteral("Database Metadata Modeling & Diagramming"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Dialog"));
        // The search goes through all levels of children, so a third label anywhere on the card
        // fails here.
        QCOMPARE(dialog->findChildren<QLabel*>().size(), 2);
        delete dialog;
    }

    void closesAndDeletesItself_data()
    {
        // 0 clicks the button, 1 sends Return and 2 sends Escape. The keys go to the dialog
        // itself, not to a child widget.
        QTest::addColumn<int>("how");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Return") << 1;
        QTest::newRow("Escape") << 2;
    }

    // Shown without blocking; OK, Return or Escape closes it and it is deleted; each use is a new dialog.
    void closesAndDeletesItself()
    {
        QFETCH(int, how);
        QWidget window;
        window.show();
        QPointer<AboutDialog> first = new AboutDialog(&window);
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(QApplication::activeModalWidget(), first.data());
        if (how == 0)
            first->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        else
            QTest::keyClick(first.data(), how == 1 ? Qt::Key_Return : Qt::Key_Escape);
        // Deletion on close is deferred to the event loop, so the pointer isn't null straight
        // away. The retrying check runs the loop until it is.
        QTRY_VERIFY(first.isNull());

        // The parent window is still alive here, so a second null pointer comes from closing the
        // dialog and not from its parent going away.
        QPointer<AboutDialog> second = new AboutDialog(&window);
        QVERIFY(second);
        second->show();
        second->close();
        QTRY_VERIFY(second.isNull());
    }
};

TESSVAR_TEST(AboutDialogTest)
#include "AboutDialogTest.moc"
