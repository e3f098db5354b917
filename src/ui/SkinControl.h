#pragma once

#include "skin/ComponentStream.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <initializer_list>
#include <vector>

class QObject;
class QPainter;
class QRect;
class QWidget;

namespace tarn {

// What every skinned control shares: the registered class name the skin created it by (the
// window binds controls by exact class, so a derived class never passes for its base) and the
// reading of its published properties.
class TSkinControl {
public:
    explicit TSkinControl(QWidget* self) : FSelf(self) {}
    virtual ~TSkinControl() = default;

    const QString& SkinClass() const { return FSkinClass; }
    void SetSkinClass(const QString& name) { FSkinClass = name; }

    // Applies one published property; false when the class does not publish it, and the
    // loader skips it. Subclasses handle their own names and pass the rest on.
    virtual bool ApplySkinProperty(const std::string& name, const skin::TValue& value);

    // The control's place in the Tab order among its siblings; -1 when the skin gives none.
    int TabOrder() const { return FTabOrder; }

protected:
    // Font properties ("Font.Name", …) into the widget's font and text colour.
    bool ApplyWidgetFont(const std::string& name, const skin::TValue& value);
    // A colour property into the given palette roles; false when it names no colour.
    bool ApplyPaletteColour(const skin::TValue& value,
                            std::initializer_list<QPalette::ColorRole> roles);

    QWidget* FSelf;

private:
    QString FSkinClass;
    int FTabOrder = -1;
};

// The skinned control behind a widget, or nullptr.
TSkinControl* SkinControlOf(QObject* object);
QString SkinClassOf(QObject* object);

// Puts the focusable controls among siblings into the Tab order that the skin gives them;
// controls without one follow in the order they were made.
void OrderTabStops(const std::vector<QWidget*>& siblings);

// The mark of the control that has the keyboard focus, drawn over the skin's own pictures.
void DrawFocusMark(QPainter& painter, const QRect& rect);

// Lets the player move the window by pressing on this widget (labels, images, the form).
void MakeWindowDraggable(QWidget* widget);

// A control's Tag property (the framework's general-purpose integer).
int SkinTag(const QWidget* widget);
void SetSkinTag(QWidget* widget, int tag);

} // namespace tarn
