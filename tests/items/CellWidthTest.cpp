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
        QCOMPARE(cell.naturalWidth(), 0.0);
    }

    void rowCellsAreLaidOutOnce()
    {
        // A row's cells are laid out once, after they were set up: the result is that of a cell laid
        // out at every step.
        EntityItem entity(QStringLiteral("orders"), QSizeF(150, 70));
        entity.addAttribute(QStringLiteral("customer_id"), QStringLiteral("BIGINT"), true, false, false, false);
        SingleLineTextItem* name = entity.nameCell(0);
        SingleLineTextItem* type = entity.typeCell(0);
        QVERIFY(name && type);

        SingleLineTextItem stepwise;
        stepwise.setPlainText(QStringLiteral("customer_id"));
        stepwise.setFont(name->font());
        stepwise.setUnderlined(true);
        QCOMPARE(name->document()->size(), stepwise.document()->size());
        QCOMPARE(name->boundingRect(), stepwise.boundingRect());
        QCOMPARE(name->textWidth(), -1.0);
        QCOMPARE(type->textWidth(), -1.0);
        QVERIFY(type->document()->size().width() > 0);
    }
};

TESSVAR_TEST(CellWidthTest)
#include "CellWidthTest.moc"
