/*
 * Carries skin property values onto Qt widgets through TSkinControl, whose FSelf is the widget
 * being skinned, and adds shared helpers for tab order, focus marks, window dragging and tags.
 * ApplySkinProperty only records TabOrder; OrderTabStops reads it later, so a window's properties
 * must be applied before its stops are ordered. Tags set by SetSkinTag are read back by SkinTag
 * through the same dynamic property.
 */
#include "ui/SkinControl.h"

#include "ui/SkinValues.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <map>

namespace tarn {
namespace {

// Only identifier values map to a cursor; an unknown name or any other value type gives nullopt,
// which makes ApplySkinProperty report the Cursor property as unhandled.
std::optional<Qt::CursorShape> SkinCursor(const skin::TValue& value) {
    static const std::map<std::string, Qt::CursorShape> kCursors = {
        {"crDefault", Qt::ArrowCursor},
        {"crArrow", Qt::ArrowCursor},
        {"crHandPoint", Qt::PointingHandCursor},
        {"crIBeam", Qt::IBeamCursor},
        {"crCross", Qt::CrossCursor},
        {"crHourGlass", Qt::WaitCursor},
        {"crSizeAll", Qt::SizeAllCursor},
        {"crNo", Qt::ForbiddenCursor},
    };
    if (value.Type != skin::TValueType::vaIdent)
        return std::nullopt;
    auto it = kCursors.find(value.Text);
    return it == kCursors.end() ? std::nullopt : std::optional(it->second);
}

// Moves the top-level window while the left button is held on a watched widget.
class TWindowDragger : public QObject {
public:
    using QObject::QObject;

protected:
    // One dragger serves every watched widget, so a single drag flag is shared. The offset keeps
    // the grab point fixed: window at (100,50), press at (130,70) gives (30,20), and a move to
    // (200,100) puts the window at (170,80).
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            FOffset = mouse->globalPosition().toPoint() - widget->window()->pos();
            FDragging = true;
            // A press on a child is consumed, but a press on the window itself still reaches it.
            return widget != widget->window();
        }
        if (event->type() == QEvent::MouseMove && FDragging) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            widget->window()->move(mouse->globalPosition().toPoint() - FOffset);
            return true;
        }
        // The release is not consumed, so the widget still sees it.
        if (event->type() == QEvent::MouseButtonRelease)
            FDragging = false;
        return false;
    }

private:
    QPoint FOffset;
    bool FDragging = false;
};

} // namespace

// Returns true when the property was applied or is on the accepted list. A known name with an
// unusable value falls through to that list and returns false: Width -5 or a non-integer Left is
// reported as unhandled.
bool TSkinControl::ApplySkinProperty(const std::string& name, const skin::TValue& value) {
    const auto integer = value.AsInteger();
    const auto flag = value.AsBool();
    // Left and Top may be negative; only Width and Height must be at least zero.
    if (name == "Left" && integer) {
        FSelf->move(static_cast<int>(*integer), FSelf->y());
    } else if (name == "Top" && integer) {
        FSelf->move(FSelf->x(), static_cast<int>(*integer));
    } else if (name == "Width" && integer && *integer >= 0) {
        FSelf->resize(static_cast<int>(*integer), FSelf->height());
    } else if (name == "Height" && integer && *integer >= 0) {
        FSelf->resize(FSelf->width(), static_cast<int>(*integer));
    } else if (name == "Visible" && flag) {
        FSelf->setVisible(*flag);
    } else if (name == "Enabled" && flag) {
        FSelf->setEnabled(*flag);
    } else if (name == "Tag" && integer) {
        SetSkinTag(FSelf, static_cast<int>(*integer));
    } else if (name == "Hint" && value.AsText()) {
        FSelf->setToolTip(QString::fromStdString(*value.AsText()));
    } else if (name == "Cursor" && SkinCursor(value)) {
        FSelf->setCursor(*SkinCursor(value));
    } else if (name == "TabOrder" && integer) {
        // Only stored here; OrderTabStops applies it.
        FTabOrder = static_cast<int>(*integer);
    } else if (name == "TabStop" && flag) {
        // Without a tab stop the control still takes the focus by a click.
        if (!*flag)
            FSelf->setFocusPolicy(
                static_cast<Qt::FocusPolicy>(FSelf->focusPolicy() & ~Qt::TabFocus));
    } else if (name.rfind("Font.", 0) == 0) {
        return ApplyWidgetFont(name, value);
    } else {
        // Properties with no visible effect here are accepted so the loader stays quiet.
        static const char* const kAccepted[] = {"ShowHint",    "ParentFont", "ParentShowHint",
                                                "Anchors",     "HelpType",   "HelpKeyword",
                                                "HelpContext", "ParentColor"};
        for (const char* accepted : kAccepted)
            if (name == accepted)
                return true;
        return false;
    }
    return true;
}

// The font colour goes to the window-text, text and button-text roles, so labels, edits and
// buttons all show it. When ApplyFontProperty rejects the property the widget is left unchanged
// and false is returned.
bool TSkinControl::ApplyWidgetFont(const std::string& name, const skin::TValue& value) {
    QFont font = FSelf->font();
    QPalette palette = FSelf->palette();
    QColor colour = palette.color(QPalette::WindowText);
    if (!ApplyFontProperty(name, "Font.", value, font, colour))
        return false;
    FSelf->setFont(font);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    FSelf->setPalette(palette);
    return true;
}

// Sets every listed role to one colour; a value that is not a colour returns false and leaves the
// palette untouched.
bool TSkinControl::ApplyPaletteColour(const skin::TValue& value,
                                      std::initializer_list<QPalette::ColorRole> roles) {
    auto colour = SkinColour(value);
    if (!colour)
        return false;
    QPalette palette = FSelf->palette();
    for (QPalette::ColorRole role : roles)
        palette.setColor(role, *colour);
    FSelf->setPalette(palette);
    return true;
}

// Null when the object is not a TSkinControl.
TSkinControl* SkinControlOf(QObject* object) {
    return dynamic_cast<TSkinControl*>(object);
}

QString SkinClassOf(QObject* object) {
    TSkinControl* control = SkinControlOf(object);
    return control ? control->SkinClass() : QString();
}

// Only tab-focusable widgets take part. The stable sort puts those with no skin control or a
// negative order last, in their given order: orders 2, -1, 0 become 0, 2, -1.
void OrderTabStops(const std::vector<QWidget*>& siblings) {
    std::vector<QWidget*> stops;
    for (QWidget* widget : siblings)
        if (widget->focusPolicy() & Qt::TabFocus)
            stops.push_back(widget);
    const auto orderOf = [](QWidget* widget) {
        const TSkinControl* control = SkinControlOf(widget);
        const int order = control ? control->TabOrder() : -1;
        return order < 0 ? std::numeric_limits<int>::max() : order;
    };
    std::stable_sort(stops.begin(), stops.end(),
                     [&](QWidget* a, QWidget* b) { return orderOf(a) < orderOf(b); });
    // Each call moves the second control right behind the first, so the first stop keeps its
    // place at the front of the chain and the rest line up behind it.
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// With a 1-pixel pen a stroked rectangle is one pixel larger than the frame, so a 100x20 rect at
// (0,0) is outlined over pixels 1 to 98 across, one pixel inside each edge. save and restore keep
// the caller's pen and brush.
void DrawFocusMark(QPainter& painter, const QRect& rect) {
    // Light under dark dots: visible on any picture.
    const QRect frame = rect.adjusted(1, 1, -2, -2);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(frame);
    painter.restore();
}

// The dragger is made on the first call, has no parent and is never deleted; every widget shares
// it.
void MakeWindowDraggable(QWidget* widget) {
    static auto* dragger = new TWindowDragger();
    widget->installEventFilter(dragger);
}

// A widget with no tag reads as 0.
int SkinTag(const QWidget* widget) {
    return widget->property("Tag").toInt();
}

void SetSkinTag(QWidget* widget, int tag) {
    widget->setProperty("Tag", tag);
}

} // namespace tarn
