#pragma once

#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>

// The explorer's filter between the tree's item model and the view: hides whole kinds of items (with
// their folders) and, with a search text, keeps the objects whose display text contains it. Recursive
// filtering shows the rows on the way up to any accepted row.
class ExplorerFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ExplorerFilterProxy(QObject* parent = nullptr);
    ~ExplorerFilterProxy() override;

    QString searchText() const { return m_searchText; }
    QSet<QString> hiddenKinds() const { return m_hiddenKinds; }
    // Each stores its value and re-filters the rows once; `text` is expected trimmed.
    void setSearchText(const QString& text);
    void setHiddenKinds(const QSet<QString>& kinds);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_searchText;
    QSet<QString> m_hiddenKinds;
};
