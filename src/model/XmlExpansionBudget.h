#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QtGlobal>

// A limit on the characters an XML document may turn into while it is read. QXmlStreamReader expands
// the internal entities of a document's DTD and adds the DTD's attribute defaults to every element, so a
// small file can produce gigabytes; its own expansion limit bounds one entity, not how often it is used.
// The budget keeps a running total of the text and attribute characters of every token it is shown, and
// at the DTD it sums what the references to the declared entities will expand to over the whole
// document, so that no single token can outgrow the budget before it is counted.

// Characters a document may produce beyond its own size. Real drawings use few entities, if any.
constexpr qsizetype kXmlExpansionAllowance = qsizetype(16) * 1024 * 1024;

class XmlExpansionBudget {
public:
    // `document` is the whole input the reader is given; it is kept (shared, not copied) for the
    // look-ahead at the DTD.
    explicit XmlExpansionBudget(const QByteArray& document, qsizetype allowance = kXmlExpansionAllowance);

    // Counts the token the reader stands on; false once the document has produced too much.
    bool admit(const QXmlStreamReader& reader);
    bool exceeded() const { return m_exceeded; }

    // QXmlStreamReader::readNext, counted. Past the budget the reader is stopped with an error, so the
    // usual `while (!reader.atEnd())` loops end; the caller asks exceeded() for the reason.
    QXmlStreamReader::TokenType readNext(QXmlStreamReader& reader);
    // QXmlStreamReader::skipCurrentElement, every skipped token counted.
    void skipCurrentElement(QXmlStreamReader& reader);
    // QXmlStreamReader::readElementText with IncludeChildElements, every token counted.
    QString readElementText(QXmlStreamReader& reader);

private:
    void countDeclaredEntities(const QXmlStreamReader& reader);
    // Reads to the end of the current element; its text goes to `text` unless that is null.
    void readToElementEnd(QXmlStreamReader& reader, QString* text);

    QByteArray m_document;
    // As the document's declaration names it; empty without one.
    QString m_declaredEncoding;
    qsizetype m_allowance = 0;
    qint64 m_limit = 0;
    qint64 m_produced = 0;
    bool m_exceeded = false;
};
