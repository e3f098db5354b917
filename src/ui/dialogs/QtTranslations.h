#pragma once

#include <QString>

class QTranslator;

namespace tarn {

// Loads Qt's own Chinese texts (the standard buttons 确定 and 取消, the folder browser) into
// the application: from a "translations" folder beside the launcher when the operator ships
// one there, else from the system's Qt translations. The translator belongs to the
// application; nullptr when neither place has the file, and Qt's English texts remain.
QTranslator* InstallQtTranslations(const QString& launcherFolder);

} // namespace tarn
