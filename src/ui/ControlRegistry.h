#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tarn {

// The 29 control classes a skin may create, in registration order.
const QStringList& RegisteredSkinClasses();

// Creates a control of a registered class as a child of parent, with its class name set;
// nullptr for a name that is not registered.
QWidget* CreateSkinControl(const QString& className, QWidget* parent);

} // namespace tarn
