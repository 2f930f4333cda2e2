#include "TestRegistry.h"

#include "diagram/items/SingleLineTextItem.h"

#include <QFontMetricsF>
#include <QTextCursor>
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
};

TESSVAR_TEST(CellWidthTest)
#include "CellWidthTest.moc"
