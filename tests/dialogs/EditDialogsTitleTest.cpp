/*
 * Opens the entity and relationship edit dialogs through the items' own commands and checks the
 * label text, the unchanged items and who gets asked to show a dialog. An item's openEditDialog
 * makes the scene emit a request signal, which the first test connects to the real dialogs and the
 * second to a recorder. Since a modal dialog blocks its caller, the answer that reads the label
 * and closes the dialog is queued before the command runs. A last test builds a dialog directly
 * and measures its label.
 */
#include "TestRegistry.h"

#include "DialogTestSupport.h"

#include "diagram/edges/EdgeItem.h"
#include "diagram/items/EntityItem.h"
#include "diagram/scene/ERScene.h"
#include "dialogs/EdgeEditDialog.h"
#include "dialogs/EntityEditDialog.h"

#include <QGraphicsView>
#include <QJsonDocument>
#include <QLabel>

#include <memory>

using namespace dialog_test;

// The edit dialogs opened from the items' Edit commands: titles from files or the user are shown as typed,
// and whichever way a dialog closes, the entity or relationship stays as it was.
class EditDialogsTitleTest : public QObject {
    Q_OBJECT

private:
    // Answers the edit dialog: records its name label, then closes it the given way.
    static ModalAnswerer::Answer answer(const QString& labelName, const QString& how, QString* text,
                                        Qt::TextFormat* format)
    {
        // Copies the names and the two output pointers, so the variables behind text and format
        // must outlive the queued answer. Any modal that is neither edit dialog is left untouched
        // and reported with false.
        return [=](QWidget* modal) {
            if (!qobject_cast<EntityEditDialog*>(modal) && !qobject_cast<EdgeEditDialog*>(modal))
                return false;
            // Read while the dialog is still open. A missing label leaves an empty string and
            // AutoText, which both fail the caller's comparisons.
            auto* label = modal->findChild<QLabel*>(labelName);
            *text = label ? label->text() : QString();
            *format = label ? label->textFormat() : Qt::AutoText;
            // "close" stands for closing the window itself; any other value is the object name of
            // the button to click.
            if (how == QLatin1String("close"))
                modal->close();
            else
                modal->findChild<QPushButton*>(how)->click();
            return true;
        };
    }

private slots:
    void initTestCase() { prepareApplication(); }

    void titlesShownAsTyped_data()
    {
        // Column names must equal the variable names in the QFETCH calls, which look the values up
        // by name. The rows take both item types through OK, Cancel and closing the window.
        QTest::addColumn<bool>("edge");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("label");
        QTest::newRow("entity markup, OK") << false << "<b>x</b>" << "pushButtonOK" << "Entity: <b>x</b>";
        QTest::newRow("entity markup, Cancel") << false << "<i>orders</i>" << "pushButtonCancel"
                                               << "Entity: <i>orders</i>";
        QTest::newRow("entity markup, window closed") << false << "<img src=x>" << "close" << "Entity: <img src=x>";
        QTest::newRow("edge markup, OK") << true << "<b>x</b>" << "pushButtonOK"
                                         << QStringLiteral("Relationship: <b>x</b> \u2014 child");
        // Rich text would decode &amp;amp; to a bare ampersand, so the expected label keeps the
        // sequence exactly as typed.
        QTest::newRow("edge markup, Cancel") << true << "a &amp; b" << "pushButtonCancel"
                                             << QStringLiteral("Relationship: a &amp; b \u2014 child");
        QTest::newRow("edge, window closed") << true << "<u>p</u>" << "close"
                                             << QStringLiteral("Relationship: <u>p</u> \u2014 child");
    }

    void titlesShownAsTyped()
    {
        QFETCH(bool, edge);
        QFETCH(QString, title);
        QFETCH(QString, how);
        QFETCH(QString, label);

        ERScene scene;
        // Connected before the command runs, because the item itself opens nothing. Both ends live
        // in one thread, so the dialog runs inside openEditDialog and its results are ready when
        // that call returns.
        connect(&scene, &ERScene::entityEditDialogRequested, this, &EntityEditDialog::runFor);
        connect(&scene, &ERScene::edgeEditDialogRequested, this, &EdgeEditDialog::runFor);
        QGraphicsView view(&scene);
        auto* parent = new EntityItem(title, QSizeF(140, 63));
        scene.addItem(parent);
        parent->addAttribute(QStringLiteral("id"), QStringLiteral("int"), true, false, false, false);
        auto* child = new EntityItem(QStringLiteral("child"), QSizeF(140, 63));
        scene.addItem(child);
        child->setPos(300, 0);
        auto* relationship = new EdgeItem(parent, child, true);
        scene.addItem(relationship);
        relationship->updatePath();

        // Taken after updatePath, so that changes made by the setup are not mistaken for changes
        // made by the dialog.
        const QByteArray parentBefore = QJsonDocument(parent->toJson()).toJson();
        const QByteArray childBefore = QJsonDocument(child->toJson()).toJson();
        const QByteArray edgeBefore = QJsonDocument(relationship->toJson()).toJson();

        QString shown;
        // Starts as a value other than the expected PlainText, so the check below fails if the
        // answer never wrote to it.
        Qt::TextFormat format = Qt::AutoText;
        ModalAnswerer answerer;
        answerer.then(answer(edge ? QStringLiteral("labelRelationshipName") : QStringLiteral("labelEntityName"), how,
                             &shown, &format));
        if (edge)
            relationship->openEditDialog();
        else
            parent->openEditDialog();
        // Checked first, since shown and format mean something only once the queued answer has
        // run.
        QCOMPARE(answerer.pending(), 0);
        QVERIFY(answerer.unexpected().isEmpty());
        QCOMPARE(shown, label);
        QCOMPARE(format, Qt::PlainText);

        QCOMPARE(QJsonDocument(parent->toJson()).toJson(), parentBefore);
        QCOMPARE(QJsonDocument(child->toJson()).toJson(), childBefore);
        QCOMPARE(QJsonDocument(relationship->toJson()).toJson(), edgeBefore);
        QCOMPARE(parent->title(), title);
        // Deleted while both entities it joins are still alive. A graphics item removes itself
        // from its scene on destruction, so the scene will not delete it again.
        delete relationship;
    }

    // The Edit commands ask the diagram scene, once, naming the item; they run no dialog themselves, and
    // outside a diagram scene they ask nobody.
    void editCommandsAskTheScene_data()
    {
        QTest::addColumn<bool>("edge");
        QTest::addColumn<bool>("inDiagram");
        QTest::newRow("entity in a diagram") << false << true;
        QTest::newRow("edge in a diagram") << true << true;
        QTest::newRow("entity in a plain scene") << false << false;
        QTest::newRow("edge in a plain scene") << true << false;
    }

    void editCommandsAskTheScene()
    {
        QFETCH(bool, edge);
        QFETCH(bool, inDiagram);
        // Declared before the view, so the view is destroyed first and never outlives its scene.
        std::unique_ptr<QGraphicsScene> scene(inDiagram ? new ERScene : new QGraphicsScene);
        QGraphicsView view(scene.get());
        auto* from = new EntityItem(QStringLiteral("parent"), QSizeF(140, 63));
        scene->addItem(from);
        auto* to = new EntityItem(QStringLiteral("child"), QSizeF(140, 63));
        to->setPos(300, 0);
        scene->addItem(to);
        auto* relationship = new EdgeItem(from, to, false);
        scene->addItem(relationship);

        QList<QGraphicsItem*> asked;
        // The cast gives null for a plain scene, so nothing is connected and asked stays empty.
        // The handlers only record the item, so any dialog that appeared would come from the
        // command itself.
        if (auto* diagram = qobject_cast<ERScene*>(scene.get())) {
            connect(diagram, &ERScene::entityEditDialogRequested, this,
                    [&](EntityItem* e) { asked.append(e); });
            connect(diagram, &ERScene::edgeEditDialogRequested, this, [&](EdgeItem* e) { asked.append(e); });
        }
        // No answer is queued here, because no dialog is expected.
        ModalAnswerer answerer;
        if (edge)
            relationship->openEditDialog();
        else
            from->openEditDialog();
        QVERIFY(answerer.unexpected().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        // The two item types need a common base for the conditional, and asked holds that same
        // base pointer type.
        QGraphicsItem* const item = edge ? static_cast<QGraphicsItem*>(relationship) : from;
        // Comparing whole lists checks the count as well as the item: a second request or the
        // wrong item fails, and a plain scene must give an empty list.
        QCOMPARE(asked, inDiagram ? QList<QGraphicsItem*>{item} : QList<QGraphicsItem*>{});
        delete relationship;
    }

    // The label lays the text out literally: its plain-text width, not that of rendered markup.
    void markupIsNotRendered()
    {
        EntityEditDialog dialog(QStringLiteral("<b>x</b>"), nullptr);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("labelEntityName"));
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        const int literal = metrics.horizontalAdvance(QStringLiteral("Entity: <b>x</b>"));
        // Two pixels of tolerance are allowed between the label's size hint and the measured text.
        QVERIFY(qAbs(label->sizeHint().width() - literal) <= 2);
        // Guards the check above: the seven tag characters must add more than 10 pixels, or the
        // width could not tell literal text from rendered markup.
        QVERIFY(literal - metrics.horizontalAdvance(QStringLiteral("Entity: x")) > 10);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
TESSVAR_TEST(EditDialogsTitleTest)
#include "EditDialogsTitleTest.moc"
