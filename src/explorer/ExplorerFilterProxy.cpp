// Kind and search-text filter of the explorer tree.
#include "explorer/ExplorerFilterProxy.h"

#include "explorer/ProjectTreeModel.h"

#include <utility>

ExplorerFilterProxy::ExplorerFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

ExplorerFilterProxy::~ExplorerFilterProxy() = default;

// A changed text re-runs filterAcceptsRow over the rows; an empty text switches the text test off,
// so only hidden kinds still filter.
void ExplorerFilterProxy::setSearchText(const QString& text)
{
    m_searchText = text;
    // Qt 6.4 has no begin/endFilterChange: re-filter the rows only, after the member changed.
    invalidateRowsFilter();
}

void ExplorerFilterProxy::setHiddenKinds(const QSet<QString>& kinds)
{
    m_hiddenKinds = kinds;
    invalidateRowsFilter();
}

namespace {

// The item kind a folder kind holds; empty for any other kind.
const QString& itemKindOfFolder(const QString& kind)
{
    // Static because a reference to it is returned and must stay valid after the call.
    static const QString none;
    static const std::pair<const QString*, const QString*> folders[] = {
        {&ExplorerKind::Tables, &ExplorerKind::Table},
        {&ExplorerKind::Views, &ExplorerKind::View},
        {&ExplorerKind::Relationships, &ExplorerKind::Relationship},
        {&ExplorerKind::Diagrams, &ExplorerKind::Diagram},
        {&ExplorerKind::Sequences, &ExplorerKind::Sequence},
        {&ExplorerKind::Mappings, &ExplorerKind::Mapping},
        {&ExplorerKind::Documents, &ExplorerKind::Document},
    };
    for (const auto& [folder, item] : folders) {
        if (kind == *folder)
            return *item;
    }
    return none;
}

} // namespace

bool ExplorerFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    const QString kind = index.data(KindRole).toString();
    // Hidden kinds are tested before the search text, so a matching object of a hidden kind stays
    // out.
    if (m_hiddenKinds.contains(kind))
        return false;
    // A folder goes together with its item kind: with Table hidden, the Tables folder is rejected
    // too instead of staying behind empty.
    const QString& folderOf = itemKindOfFolder(kind);
    if (!folderOf.isEmpty() && m_hiddenKinds.contains(folderOf))
        return false;
    if (m_searchText.isEmpty())
        return true;
    // Under a search, project and folder rows never match by their own text. They show only
    // through recursive filtering, when some row below them is accepted, so folders without a hit
    // disappear.
    if (kind == ExplorerKind::Project || !folderOf.isEmpty())
        return false;
    return index.data(Qt::DisplayRole).toString().contains(m_searchText, Qt::CaseInsensitive);
}
