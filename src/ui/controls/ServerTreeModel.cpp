#include "ui/controls/ServerTreeModel.h"

namespace tarn {

// An index's internal id is its node's position in FNodes. Views keep indexes in hashes that mix
// row and internal id, so an id that differs for every node keeps those hashes flat.

void TServerTreeModel::Reset(std::vector<TServerTreeNode> nodes) {
    beginResetModel();
    FNodes = std::move(nodes);
    FTopNodes.clear();
    FChildNodes.clear();
    FParentRow.assign(FNodes.size(), -1);
    FRow.assign(FNodes.size(), 0);
    for (size_t i = 0; i < FNodes.size(); ++i) {
        const int node = static_cast<int>(i);
        if (FNodes[i].IsGroup || FTopNodes.empty()) {
            FRow[i] = static_cast<int>(FTopNodes.size());
            FTopNodes.push_back(node);
            FChildNodes.emplace_back();
        } else {
            FParentRow[i] = static_cast<int>(FTopNodes.size()) - 1;
            FRow[i] = static_cast<int>(FChildNodes.back().size());
            FChildNodes.back().push_back(node);
        }
    }
    endResetModel();
}

QModelIndex TServerTreeModel::IndexOfNode(int node) const {
    if (node < 0 || static_cast<size_t>(node) >= FNodes.size())
        return {};
    return createIndex(FRow[static_cast<size_t>(node)], 0, static_cast<quintptr>(node));
}

QModelIndex TServerTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const size_t at = static_cast<size_t>(row);
    const int node =
        parent.isValid() ? FChildNodes[static_cast<size_t>(parent.row())][at] : FTopNodes[at];
    return createIndex(row, 0, static_cast<quintptr>(node));
}

QModelIndex TServerTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const int parentRow = FParentRow[child.internalId()];
    if (parentRow < 0)
        return {};
    return createIndex(parentRow, 0,
                       static_cast<quintptr>(FTopNodes[static_cast<size_t>(parentRow)]));
}

int TServerTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(FTopNodes.size());
    if (FParentRow[parent.internalId()] >= 0)
        return 0; // nodes under a group have no children
    return static_cast<int>(FChildNodes[static_cast<size_t>(parent.row())].size());
}

int TServerTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

const TServerTreeNode& TServerTreeModel::NodeAt(const QModelIndex& index) const {
    return FNodes[index.internalId()];
}

QVariant TServerTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const TServerTreeNode& node = NodeAt(index);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(node.Text);
    case kServerRole:
        return !node.IsGroup;
    case kActiveRole:
        return node.IsGroup ? QVariant() : QVariant(node.Active);
    case kServerIndexRole:
        return node.IsGroup ? QVariant() : QVariant(node.ServerIndex);
    default:
        return {};
    }
}

Qt::ItemFlags TServerTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Saying which nodes never have children spares the view, when it expands everything, a
    // look at each server's children and a remembered expansion state for each of them.
    if (rowCount(index) == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace tarn
