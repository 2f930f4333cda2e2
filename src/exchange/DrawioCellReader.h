#pragma once

#include "exchange/DrawioCell.h"
#include "exchange/DrawioObject.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QXmlStreamReader;
class XmlExpansionBudget;

// Reading the XML of one draw.io model into a flat list of cells. XML is read by QXmlStreamReader alone,
// with no entity resolver: nothing outside the bytes is fetched, and every token is counted against an
// XmlExpansionBudget. Nested cells are read with an explicit stack, so any depth of nesting fits.

// Empties `cells`, reads the cells of the first `root` element into it (those before an XML error
// included) and returns whether at least one cell was read. A document that expands past its budget, or
// that holds one token past kDrawioMaxTokenBytes, gives false and no cells, with `tooLarge` (when not
// null) set; it is cleared otherwise.
bool parseDrawioXml(const QByteArray& xml, QList<DrawioCell>& cells, bool* tooLarge = nullptr);

// With the reader on the start of an mxCell: reads the element to its end and appends the cell after
// the cells nested in it. A cell without id is dropped.
void readDrawioCell(QXmlStreamReader& reader, XmlExpansionBudget& budget, QList<DrawioCell>& cells,
                    const QString& fallbackParent, const DrawioObject& object);

// With the reader on the start of an `object` or `UserObject`: reads the wrapper to its end and appends
// the cells inside it.
void readDrawioObject(QXmlStreamReader& reader, XmlExpansionBudget& budget, QList<DrawioCell>& cells,
                      const QString& fallbackParent);

// The most bytes any one token of the XML can hold, measured on the bytes without reading them as XML: an
// attribute value or a run of text cannot hold "<", so no token outgrows the span from one "<" to the
// next, except a comment, a CDATA section or a processing instruction, each measured to its own end.
// Bytes before the first "<" are no token: the reader stops at them, holding nothing.
qsizetype longestDrawioXmlToken(const QByteArray& xml);

// "1", "true" or "yes" in any letter case, untrimmed; anything else is false.
bool parseDrawioBool(const QString& text);
