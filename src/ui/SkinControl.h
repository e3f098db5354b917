#pragma once

#include "skin/ComponentStream.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <initializer_list>

class QWidget;
class QObject;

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

protected:
    // Font properties ("Font.Name", …) into the widget's font and text colour.
    bool ApplyWidgetFont(const std::string& name, const skin::TValue& value);
    // A colour property into the given palette roles; false when it names no colour.
    bool ApplyPaletteColour(const skin::TValue& value,
                            std::initializer_list<QPalette::ColorRole> roles);

    QWidget* FSelf;

private:
    QString FSkinClass;
};

// The skinned control behind a widget, or nullptr.
TSkinControl* SkinControlOf(QObject* object);
QString SkinClassOf(QObject* object);

// Lets the player move the window by pressing on this widget (labels, images, the form).
void MakeWindowDraggable(QWidget* widget);

// A control's Tag property (the framework's general-purpose integer).
int SkinTag(const QWidget* widget);
void SetSkinTag(QWidget* widget, int tag);

} // namespace tarn
