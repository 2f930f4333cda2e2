// Mermaid import: file access, reasons, and the conversion of the reader's lists into diagram JSON.
#include "exchange/MermaidImport.h"

#include "model/DiagramDocument.h"
#include "model/EntityBoxGeometry.h"
#include "model/FileRead.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringView>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The UTF-16 and UTF-32 decoders pass an unpaired surrogate through, and the reader's expressions
// refuse a text that holds one: it would hide the whole diagram.
void replaceLoneSurrogates(QString& text)
{
    const qsizetype size = text.size();
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (!chars[i].isSurrogate())
            continue;
        if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        chars = text.constData();
    }
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The rows of one child and the indexes that find its foreign-key rows without comparing every row with
// every parent: a wide child with many parents costs about its size, not its size times its parents.
class ChildRows {
public:
    explicit ChildRows(const QList<MermaidAttribute>& rows);
    // The indexes point into the stems: never copied.
    ChildRows(const ChildRows&) = delete;
    ChildRows& operator=(const ChildRows&) = delete;
    // The rows of one relationship, marked as chosen; empty when none fits. The parent is named by the
    // stems of its title, the better match winning (on a tie a row marked "FK", then the first stem's).
    QList<int> choose(const QString& label, const QStringList& stems, bool self);

private:
    using Entry = std::pair<QStringView, int>; // a stem from some offset on, and its row

    bool usable(int row, bool self) const { return !m_chosen[size_t(row)] && !(self && m_primary.at(row)); }
    int firstFree(const QList<int>& rows, const QSet<int>& taken) const;
    QList<int> byLabel(const QString& label) const;
    int byStem(const QString& parentStem, bool self, int& bestScore) const;
    int byMark(bool self);
    void rowsStartingWith(const std::vector<Entry>& sorted, QStringView prefix,
                          const std::function<void(int)>& visit) const;

    QStringList m_stems;
    QList<bool> m_primary; // as the row will show: the first row of an entity without a primary key is one
    QList<bool> m_marked;  // "FK" in the text
    std::vector<bool> m_chosen;
    QHash<QString, QList<int>> m_byName; // case-folded name to rows, in row order
    QHash<QString, QList<int>> m_byStem;
    // Stems up to kIndexedLength characters (every real column name) are indexed; longer ones, which only
    // a made-up file has, are scored one by one as before.
    static constexpr qsizetype kIndexedLength = 64;
    QList<int> m_lengths;       // the distinct lengths of indexed stems, ascending
    std::vector<Entry> m_heads; // every indexed stem, sorted
    std::vector<Entry> m_tails; // every indexed stem from each later character on, sorted
    QList<int> m_longRows;
    int m_nextMarked[2] = {0, 0};
};

ChildRows::ChildRows(const QList<MermaidAttribute>& rows) : m_chosen(size_t(rows.size()), false)
{
    bool anyPrimary = false;
    for (const MermaidAttribute& a : rows)
        anyPrimary = anyPrimary || a.isPrimaryKey;
    QSet<int> lengths;
    for (int i = 0; i < rows.size(); ++i) {
        const MermaidAttribute& a = rows.at(i);
        m_stems.append(mermaidNameStem(a.name));
        m_primary.append(a.isPrimaryKey || (i == 0 && !anyPrimary));
        m_marked.append(a.isForeignKey);
        m_byName[a.name.toCaseFolded()].append(i);
        m_byStem[m_stems.last()].append(i);
        if (m_stems.last().size() <= kIndexedLength)
            lengths.insert(int(m_stems.last().size()));
        else
            m_longRows.append(i);
    }
    m_lengths = QList<int>(lengths.cbegin(), lengths.cend());
    std::sort(m_lengths.begin(), m_lengths.end());
    for (int i = 0; i < m_stems.size(); ++i) {
        const QStringView stem(m_stems.at(i));
        if (stem.size() > kIndexedLength)
            continue;
        m_heads.emplace_back(stem, i);
        for (qsizetype k = 1; k < stem.size(); ++k)
            m_tails.emplace_back(stem.mid(k), i);
    }
    std::sort(m_heads.begin(), m_heads.end());
    std::sort(m_tails.begin(), m_tails.end());
}

int ChildRows::firstFree(const QList<int>& rows, const QSet<int>& taken) const
{
    for (const int row : rows) {
        if (!m_chosen[size_t(row)] && !taken.contains(row))
            return row;
    }
    return -1;
}

QList<int> ChildRows::byLabel(const QString& label) const
{
    // Schema generators label a relationship with the child's column: the surest guess there is.
    const QString text = label.trimmed();
    if (text.isEmpty())
        return {};
    const int whole = firstFree(m_byName.value(text.toCaseFolded()), {});
    if (whole >= 0)
        return {whole};
    if (!text.contains(QLatin1Char(',')))
        return {};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() > m_stems.size())
        return {};
    QList<int> picks;
    QSet<int> taken;
    for (const QString& part : parts) {
        const int row = firstFree(m_byName.value(part.trimmed().toCaseFolded()), taken);
        if (row < 0)
            return {};
        picks.append(row);
        taken.insert(row);
    }
    return picks;
}

void ChildRows::rowsStartingWith(const std::vector<Entry>& sorted, QStringView prefix,
                                 const std::function<void(int)>& visit) const
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), prefix,
                               [](const Entry& e, QStringView p) { return e.first < p; });
    for (; it != sorted.end() && it->first.startsWith(prefix); ++it)
        visit(it->second);
}

int ChildRows::byStem(const QString& parentStem, bool self, int& bestScore) const
{
    // Only rows that can score 8 or more are looked at: an equal stem, a prefix relation whose shorter
    // stem has 8 characters or more, and a stem contained in the other one beyond its first character.
    // Each is scored as a scan of all rows would score it.
    const QStringView p(parentStem);
    if (p.size() < 2)
        return -1;
    int best = -1;
    bestScore = 7;
    const auto consider = [&](int row) {
        if (!usable(row, self))
            return;
        const int score = mermaidStemScore(m_stems.at(row), parentStem);
        // On a tie a row marked "FK" wins, then the first: "CurrencyRateID" names no currency.
        const bool better =
            score > bestScore || (score == bestScore && best >= 0 &&
                                  (m_marked.at(row) != m_marked.at(best) ? m_marked.at(row) : row < best));
        if (better) {
            best = row;
            bestScore = score;
        }
    };
    const auto considerAll = [&](const QList<int>& rows) {
        for (const int row : rows)
            consider(row);
    };
    considerAll(m_byStem.value(parentStem));
    considerAll(m_longRows);
    if (p.size() > kIndexedLength) {
        // A made-up parent name: its substrings are too many to look up.
        for (int row = 0; row < m_stems.size(); ++row)
            consider(row);
        return best;
    }
    // Row stems inside the parent's: as its prefix (8 or more characters) or from a later character on.
    for (const int length : m_lengths) {
        if (length >= p.size())
            break;
        for (qsizetype at = 0; at + length <= p.size(); ++at) {
            if ((at == 0 && length < 8) || (at > 0 && length < 4))
                continue;
            const auto found = m_byStem.constFind(p.mid(at, length).toString());
            if (found != m_byStem.cend())
                considerAll(*found);
        }
    }
    // The parent's stem inside row stems: as their prefix, or from a later character on.
    if (p.size() >= 8)
        rowsStartingWith(m_heads, p, consider);
    if (p.size() > 3)
        rowsStartingWith(m_tails, p, consider);
    return best;
}

int ChildRows::byMark(bool self)
{
    // Chosen rows only ever join, so each pointer moves forward only.
    int& next = m_nextMarked[self ? 1 : 0];
    while (next < m_marked.size() && !(m_marked.at(next) && usable(next, self)))
        ++next;
    return next < m_marked.size() ? next : -1;
}

QList<int> ChildRows::choose(const QString& label, const QStringList& stems, bool self)
{
    QList<int> picks = byLabel(label);
    if (picks.isEmpty()) {
        // A relationship of an entity with itself never takes its primary key by a guess.
        int pick = -1;
        int pickScore = 7;
        for (const QString& stem : stems) {
            int score = 0;
            const int row = byStem(stem, self, score);
            if (row >= 0 &&
                (score > pickScore || (score == pickScore && m_marked.at(row) && !m_marked.at(pick)))) {
                pick = row;
                pickScore = score;
            }
        }
        if (pick < 0)
            pick = byMark(self);
        if (pick >= 0)
            picks.append(pick);
    }
    for (const int row : picks)
        m_chosen[size_t(row)] = true;
    return picks;
}

// The stems that name a parent: its title's, and for a title qualified by its schema ("Person.Address")
// the table name's too, which the child's columns repeat ("BillToAddressID").
QStringList parentStems(const QString& title)
{
    QStringList stems{mermaidNameStem(title)};
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString table = mermaidNameStem(title.mid(dot + 1));
        if (!table.isEmpty() && table != stems.first())
            stems.append(table);
    }
    return stems;
}

} // namespace

int mermaidStemScore(const QString& row, const QString& parent)
{
    if (row.size() < 2 || parent.size() < 2)
        return 0;
    if (row == parent)
        return 12;
    if (parent.startsWith(row) || row.startsWith(parent))
        return int(qMin(row.size(), parent.size()));
    if ((parent.contains(row) && row.size() > 3) || (row.contains(parent) && parent.size() > 3))
        return 8;
    return 0;
}

QString mermaidNameStem(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s.toLower()) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || (u >= 0x80 && c.isLetterOrNumber()))
            out.append(c);
    }
    if (out.endsWith(QLatin1String("id")) && out.size() > 2)
        out.chop(2);
    if (out.endsWith(QLatin1Char('s')) && out.size() > 4)
        out.chop(1);
    return out;
}

QJsonObject mermaidModelToDiagramJson(const QList<MermaidEntity>& entities,
                                      const QList<MermaidRelationship>& relationships)
{
    const int entityCount = int(entities.size());
    QStringList entityIds;
    entityIds.reserve(entityCount);
    for (int i = 0; i < entityCount; ++i)
        entityIds.append(newId());
    QStringList edgeIds;
    edgeIds.reserve(relationships.size());
    for (int i = 0; i < relationships.size(); ++i)
        edgeIds.append(newId());

    QHash<QString, int> keys;
    for (int i = 0; i < entityCount; ++i) {
        const MermaidEntity& e = entities.at(i);
        keys.insert(e.label.toLower(), i);
        if (!e.name.isEmpty() && e.name.compare(e.label, Qt::CaseInsensitive) != 0)
            keys.insert(e.name.toLower(), i);
    }
    const auto resolve = [&](int index, const QString& label) {
        if (index >= 0 && index < entityCount)
            return index;
        return keys.value(label.toLower(), -1);
    };

    QList<MermaidEntity> working = entities;
    // Built on first use: only children need them.
    std::vector<std::unique_ptr<ChildRows>> children(static_cast<size_t>(entityCount));
    QHash<quint64, QString> fkEdge; // (entity << 32 | row) -> edge id
    QList<QPair<int, int>> ends;
    ends.reserve(relationships.size());
    for (int r = 0; r < relationships.size(); ++r) {
        const MermaidRelationship& rel = relationships.at(r);
        const int parent = resolve(rel.fromIndex, rel.from);
        const int child = resolve(rel.toIndex, rel.to);
        ends.append({parent, child});
        if (parent < 0 || child < 0 || working.at(child).attributes.isEmpty())
            continue;
        std::unique_ptr<ChildRows>& rows = children[size_t(child)];
        if (!rows)
            rows = std::make_unique<ChildRows>(working.at(child).attributes);
        const QList<int> picks =
            rows->choose(rel.label, parentStems(working.at(parent).label), parent == child);
        QList<MermaidAttribute>& attributes = working[child].attributes;
        for (const int pick : picks) {
            attributes[pick].isForeignKey = true;
            fkEdge.insert((quint64(child) << 32) | quint32(pick), edgeIds.at(r));
        }
    }

    QJsonArray entityArray;
    for (int i = 0; i < entityCount; ++i) {
        const MermaidEntity& e = working.at(i);
        bool anyPrimary = false;
        for (const MermaidAttribute& a : e.attributes)
            anyPrimary = anyPrimary || a.isPrimaryKey;
        QJsonArray rows;
        for (int j = 0; j < e.attributes.size(); ++j) {
            const MermaidAttribute& a = e.attributes.at(j);
            QJsonObject row = diagramAttributeRow(a.name, a.type, a.isPrimaryKey || (j == 0 && !anyPrimary),
                                                  a.isUniqueKey, a.isForeignKey);
            const auto fk = fkEdge.constFind((quint64(i) << 32) | quint32(j));
            if (fk != fkEdge.constEnd())
                row.insert(QStringLiteral("fkEdgeId"), *fk);
            rows.append(row);
        }
        entityArray.append(QJsonObject{{QStringLiteral("id"), entityIds.at(i)},
                                       {QStringLiteral("title"), e.label},
                                       {QStringLiteral("attributes"), rows}});
    }
    placeEntitiesOnGrid(entityArray, 320, 240);

    QJsonArray edgeArray;
    for (int r = 0; r < relationships.size(); ++r) {
        const auto [from, to] = ends.at(r);
        if (from < 0 || to < 0)
            continue;
        const MermaidRelationship& rel = relationships.at(r);
        QJsonObject edge{{QStringLiteral("id"), edgeIds.at(r)},
                         {QStringLiteral("from"), entityIds.at(from)},
                         {QStringLiteral("to"), entityIds.at(to)},
                         {QStringLiteral("startCard"), rel.startCard},
                         {QStringLiteral("endCard"), rel.endCard}};
        if (!rel.label.isEmpty())
            edge.insert(QStringLiteral("label"), rel.label);
        edgeArray.append(edge);
    }

    return diagramDocument(entityArray, edgeArray);
}

QString mermaidSkippedLinesNotice(int lines)
{
    if (lines <= 0)
        return QString();
    if (lines == 1)
        return QStringLiteral("1 line could not be read as a Mermaid erDiagram statement and was skipped.");
    return QStringLiteral("%1 lines could not be read as Mermaid erDiagram statements and were skipped.")
        .arg(lines);
}

QJsonObject mermaidTextToDiagramJson(const QString& text, QString* error, QString* notice)
{
    QList<MermaidEntity> entities;
    QList<MermaidRelationship> relationships;
    int skipped = 0;
    if (!readMermaidText(text, entities, relationships, error, &skipped))
        return QJsonObject();
    if (notice && skipped > 0)
        *notice = mermaidSkippedLinesNotice(skipped);
    return mermaidModelToDiagramJson(entities, relationships);
}

QJsonObject mermaidBytesToDiagramJson(const QByteArray& bytes, QString* error, QString* notice)
{
    // A byte-order mark names the encoding (UTF-8, UTF-16 or UTF-32, either byte order); without one
    // the text is UTF-8. Bad sequences become replacement characters wherever they stand.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8)
        return mermaidTextToDiagramJson(QString::fromUtf8(bytes), error, notice);
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    replaceLoneSurrogates(text);
    return mermaidTextToDiagramJson(text, error, notice);
}

QJsonObject mermaidFileToDiagramJson(const QString& path, QString* error)
{
    return mermaidFileToDiagramJson(path, error, nullptr);
}

QJsonObject mermaidFileToDiagramJson(const QString& path, QString* error, QString* notice)
{
    QByteArray bytes;
    bool tooLarge = false;
    if (!readFileUpTo(path, kMermaidMaxFileBytes, bytes, &tooLarge)) {
        if (error)
            *error = tooLarge ? QStringLiteral("The Mermaid file is too large to import.")
                              : QStringLiteral("Could not open the Mermaid file.");
        return QJsonObject();
    }
    return mermaidBytesToDiagramJson(bytes, error, notice);
}
