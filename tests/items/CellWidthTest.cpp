/*
 * Compares widths that text cells report with widths worked out independently. One test changes a
 * single cell step by step and measures it afresh after each step, so a width left over from the
 * step before shows up as a mismatch. The other builds a table box from data rows and checks each
 * painted cell twice: against a text item set up from the same values, and against the editor that
 * opens over it.
 */
#include "TestRegistry.h"

#include "diagram/items/EntityItem.h"
#include "diagram/items/SingleLineTextItem.h"

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// The kept natural width of a cell follows every change of its text and of its font.
class CellWidthTest : public QObject {
    Q_OBJECT

private slots:
    void followsTextAndFont()
    {
        SingleLineTextItem cell;
        // Captures the cell by reference, so each call measures the text and font of that moment
        // and never relies on a width the cell has kept.
        auto measured = [&cell]() { return QFontMetricsF(cell.font()).horizontalAdvance(cell.toPlainText()); };
        cell.setPlainText(QStringLiteral("id"));
        QCOMPARE(cell.naturalWidth(), measured());

        cell.setPlainText(QStringLiteral("customer_identifier"));
        QCOMPARE(cell.naturalWidth(), measured());

        // Typed text reaches the document through a cursor, not through setPlainText.
        QTextCursor cursor(cell.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("_long"));
        QCOMPARE(cell.naturalWidth(), measured());

        // Only the font changes here and in the next step; a width refreshed on text changes alone
        // would be stale.
        QFont bold = cell.font();
        bold.setWeight(QFont::Bold);
        cell.setFont(bold);
        QCOMPARE(cell.naturalWidth(), measured());

        QFont bigger = cell.font();
        bigger.setPointSizeF(bigger.pointSizeF() * 2);
        cell.setFont(bigger);
        QCOMPARE(cell.naturalWidth(), measured());

        // A tab is stripped by the cell itself; the width is that of the stripped text.
        cell.setPlainText(QStringLiteral("a\tb"));
        QCOMPARE(cell.toPlainText(), QStringLiteral("ab"));
        QCOMPARE(cell.naturalWidth(), measured());

        cell.setPlainText(QString());
        // The fuzzy comparison of doubles is relative, so against 0.0 it passes only for an exact
        // zero.
        QCOMPARE(cell.naturalWidth(), 0.0);
    }

    void rowCellMeasuresAsItsEditor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("primaryKey");
        QTest::addColumn<bool>("foreignKey");
        QTest::newRow("key") << QStringLiteral("customer_id") << QStringLiteral("BIGINT") << true << false;
        QTest::newRow("foreign key, italic")
            << QStringLiteral("order_id") << QStringLiteral("INT") << false << true;
        // Trailing blanks add to the advance, so a cell that trimmed its text would come out
        // narrower.
        QTest::newRow("trailing blanks")
            << QStringLiteral("note   ") << QStringLiteral("TEXT  ") << false << false;
        // With no text the placeholder is what the cell has to show, so the reference item below
        // needs it as well.
        QTest::newRow("empty type shows the placeholder")
            << QStringLiteral("x") << QString() << false << false;
        QTest::newRow("other scripts")
            << QStringLiteral("名前_ünï") << QStringLiteral("NUMERIC(10, 2)") << false << false;
    }

    void rowCellMeasuresAsItsEditor()
    {
        // The box sizes itself from its painted cells; the editor put over a cell must cover it exactly.
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, primaryKey);
        QFETCH(bool, foreignKey);
        EntityItem entity(QStringLiteral("orders"), QSizeF(150, 70));
        entity.addAttribute(name, type, primaryKey, false, foreignKey, false);
        for (const CellRef& ref : {CellRef::title(), CellRef::name(0), CellRef::type(0)}) {
            const EntityCell& cell = entity.cell(ref);
            // The reference is built through the item's own setters, text first and font after, so
            // the painted cell must reach the same geometry by its own route.
            SingleLineTextItem stepwise;
            stepwise.setPlainText(cell.text());
            stepwise.setFont(cell.font());
            stepwise.setUnderlined(cell.isUnderlined());
            stepwise.placeholderText = cell.placeholder();
            QCOMPARE(cell.naturalWidth(), stepwise.naturalWidth());
            QCOMPARE(cell.boundingRect(), stepwise.boundingRect());
            QCOMPARE(cell.boundingWidth(), stepwise.boundingRect().width());

            // Opened only after the painted cell has been measured; position, rectangle, text,
            // font and underline must all match, or the content would appear to jump when editing
            // starts.
            const SingleLineTextItem* editor = entity.focusCell(ref);
            QVERIFY(editor);
            QCOMPARE(editor->pos(), cell.pos());
            QCOMPARE(editor->boundingRect(), cell.boundingRect());
            QCOMPARE(editor->toPlainText(), cell.text());
            QCOMPARE(editor->font(), cell.font());
            QCOMPARE(editor->isUnderlined(), cell.isUnderlined());
        }
        QCOMPARE(entity.typeCell(0).placeholder(), QStringLiteral("type"));
        QCOMPARE(entity.nameCell(0).placeholder(), QStringLiteral("column_name"));
    }
};

TESSVAR_TEST(CellWidthTest)
#include "CellWidthTest.moc"
