#include "ui/controls/TreeView.h"

#include "ui/SkinValues.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace tarn {
namespace {

// Draws a node as its text alone, in the node's colour and bold when selected: no icon, check
// box, background or highlight band. The style's item drawing would lay each painted text out
// three times (for its size, its elision and the drawing), the larger part of a paint; here it is
// laid out once, and again only when it has to be cut.
class TServerNodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QFont font = option.font;
        if (option.state & QStyle::State_Selected)
            font.setBold(true);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        // The margin the style keeps on either side of an item's text.
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
        const QRect area = option.rect.adjusted(margin, 0, -margin, 0);

        QTextOption line(QStyle::visualAlignment(option.direction, option.displayAlignment));
        line.setWrapMode(QTextOption::NoWrap);
        line.setTextDirection(option.direction);
        // Laid out in the font as given, as the style does: drawn with the painter's font
        // instead, the selected node of a skin whose font the machine lacks was not bold.
        QTextLayout layout(index.data(Qt::DisplayRole).toString(), font);
        layout.setTextOption(line);
        if (LayOutOneLine(layout, area.width()) > area.width()) {
            layout.setText(
                QFontMetrics(font).elidedText(layout.text(), Qt::ElideRight, area.width()));
            LayOutOneLine(layout, area.width());
        }
        painter->save();
        painter->setPen(ColourOf(index));
        layout.draw(painter,
                    QPointF(area.left(),
                            area.top() + (area.height() - layout.boundingRect().height()) / 2));
        painter->restore();
    }

private:
    // Lays the text out as one line of the width; answers the width the text needs.
    static qreal LayOutOneLine(QTextLayout& layout, int width) {
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        layout.endLayout();
        return line.naturalTextWidth();
    }

    // Groups (the top level) yellow; servers green when active and red otherwise.
    static QColor ColourOf(const QModelIndex& index) {
        if (!index.parent().isValid())
            return ColourFromTColor(0x0000FFFF);
        return ColourFromTColor(index.data(TuTreeView::kActiveRole).toBool() ? 0x0000FF00
                                                                             : 0x000000FF);
    }
};

} // namespace

TuTreeView::TuTreeView(QWidget* parent)
    : QTreeView(parent), TSkinControl(this), FModel(new TServerTreeModel(this)) {
    setModel(FModel);
    // Every row is one line of the same font: the view need not ask each row for its height,
    // which would convert every text of a large list.
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TServerNodeDelegate(this));
    // Reached by Tab; the arrows move between nodes and Enter or Space chooses one.
    setFocusPolicy(Qt::TabFocus);
    setIndentation(14);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    // Selection shows as bold text only; no highlight band, also not beside the node.
    colours.setColor(QPalette::Highlight, Qt::transparent);
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
}

bool TuTreeView::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    if (name == "Color") {
        if (!ApplyPaletteColour(value, {QPalette::Base}))
            return false;
        viewport()->setAutoFillBackground(true);
        return true;
    }
    if (name == "Align" || name == "OnChange" || name == "OnChanging" ||
        name == "OnAdvancedCustomDrawItem" || name == "OnMouseDown" || name == "BorderStyle")
        return true; // events are bound by the window; border and alignment are fixed
    return TSkinControl::ApplySkinProperty(name, value);
}

void TuTreeView::Fill(std::vector<TServerTreeNode> nodes, int defaultNode) {
    setUpdatesEnabled(false);
    FModel->Reset(std::move(nodes));
    expandAll();
    const QModelIndex selected = FModel->IndexOfNode(defaultNode);
    if (selected.isValid()) {
        const QModelIndex group = selected.parent().isValid() ? selected.parent() : selected;
        scrollTo(group, QAbstractItemView::PositionAtTop);
        setCurrentIndex(selected);
    }
    setUpdatesEnabled(true);
}

QItemSelectionModel::SelectionFlags TuTreeView::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    // Only the player's changes are refused; the launcher's own choice of the default server
    // (no event) is selected even while the start-up pass runs, as the list may arrive then.
    if (event && AllowChange && !AllowChange())
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void TuTreeView::keyPressEvent(QKeyEvent* event) {
    // While the tree refuses changes, the current node stays too.
    if (AllowChange && !AllowChange()) {
        event->ignore();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Choosing the current node by key is what a press on it does.
        if (OnNodeMouseDown && currentIndex().isValid())
            OnNodeMouseDown(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TuTreeView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (hasFocus() && currentIndex().isValid()) {
        QPainter painter(viewport());
        DrawFocusMark(painter, visualRect(currentIndex()));
    }
}

void TuTreeView::mousePressEvent(QMouseEvent* event) {
    if (AllowChange && !AllowChange()) {
        if (OnNodeMouseDown)
            OnNodeMouseDown(indexAt(event->position().toPoint()));
        return;
    }
    QTreeView::mousePressEvent(event);
    if (OnNodeMouseDown)
        OnNodeMouseDown(indexAt(event->position().toPoint()));
}

} // namespace tarn
