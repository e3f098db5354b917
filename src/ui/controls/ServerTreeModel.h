#pragma once

#include "app/MainWindowPort.h"

#include <QAbstractItemModel>
#include <vector>

namespace tarn {

// The server tree's nodes as a two-level model: groups at the top level, each server under the
// group before it (at the top level when none is, and then the servers after it go under it).
// Node texts stay as the list holds them and become QStrings only when the view asks for a row
// it paints, so a list of tens of thousands of servers is shown without converting them all.
class TServerTreeModel : public QAbstractItemModel {
public:
    // Item data roles besides the text.
    static constexpr int kActiveRole = Qt::UserRole + 1;      // a server node's server is active
    static constexpr int kServerRole = Qt::UserRole + 2;      // the node carries a server
    static constexpr int kServerIndexRole = Qt::UserRole + 3; // its index in the server list

    using QAbstractItemModel::QAbstractItemModel;

    void Reset(std::vector<TServerTreeNode> nodes);
    // The index of nodes[node] as given to Reset; invalid for -1 or beyond the nodes.
    QModelIndex IndexOfNode(int node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The node at a valid index of this model.
    const TServerTreeNode& NodeAt(const QModelIndex& index) const;

    std::vector<TServerTreeNode> FNodes;
    std::vector<int> FTopNodes;                // node of each top-level row
    std::vector<std::vector<int>> FChildNodes; // per top-level row, the node of each child row
    std::vector<int> FParentRow;               // per node, its parent's top-level row or -1
    std::vector<int> FRow;                     // per node, its row under its parent
};

} // namespace tarn
