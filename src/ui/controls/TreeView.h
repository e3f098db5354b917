#pragma once

#include "app/MainWindowPort.h"
#include "ui/SkinControl.h"
#include "ui/controls/ServerTreeModel.h"

#include <QTreeView>
#include <functional>
#include <vector>

namespace tarn {

// The server tree: groups at the top level in yellow, servers in green when active and red
// otherwise, the selected node in bold; read-only, no root lines, no border. It shows a
// TServerTreeModel, which reads the nodes only for the rows it paints.
class TuTreeView : public QTreeView, public TSkinControl {
public:
    static constexpr int kActiveRole = TServerTreeModel::kActiveRole;
    static constexpr int kServerRole = TServerTreeModel::kServerRole;
    static constexpr int kServerIndexRole = TServerTreeModel::kServerIndexRole;

    explicit TuTreeView(QWidget* parent = nullptr);
    bool ApplySkinProperty(const std::string& name, const skin::TValue& value) override;

    // Replaces the nodes: groups at the top level, each server under the group before it (at
    // the top level when none is). Everything is expanded; the default node, when there is one,
    // becomes the current node with its group scrolled to the top.
    void Fill(std::vector<TServerTreeNode> nodes, int defaultNode);

    // Asked before the selection changes; a false answer keeps the current node.
    std::function<bool()> AllowChange;
    // A press on a node, with the node (an invalid index for empty space).
    std::function<void(const QModelIndex&)> OnNodeMouseDown;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TServerTreeModel* FModel;
};

} // namespace tarn
