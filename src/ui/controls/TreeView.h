#pragma once

#include "app/MainWindowPort.h"
#include "ui/SkinControl.h"

#include <QTreeWidget>
#include <functional>
#include <vector>

namespace tarn {

// The server tree: groups at the top level in yellow, servers in green when active and red
// otherwise, the selected node in bold; read-only, no root lines, no border.
class TuTreeView : public QTreeWidget, public TSkinControl {
public:
    // Item data role holding whether a server node's server is active.
    static constexpr int kActiveRole = Qt::UserRole + 1;
    // Item data role marking a node that carries a server (groups carry none).
    static constexpr int kServerRole = Qt::UserRole + 2;
    // Item data role holding the index of a server node's server in the server list.
    static constexpr int kServerIndexRole = Qt::UserRole + 3;

    explicit TuTreeView(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    // Replaces the nodes: groups at the top level, each server under the group before it (at
    // the top level when none is). Everything is expanded; the default node, when there is one,
    // becomes the current node with its group scrolled to the top.
    void Fill(const std::vector<TServerTreeNode>& nodes, int defaultNode);

    // Asked before the selection changes; a false answer keeps the current node.
    std::function<bool()> AllowChange;
    // A press on a node, with the node (nullptr for empty space).
    std::function<void(QTreeWidgetItem*)> OnNodeMouseDown;
    std::function<void(QTreeWidgetItem*)> OnNodeChanged;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarn
