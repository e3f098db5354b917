#pragma once

#include "skin/ComponentStream.h"

#include <string>

namespace tarn {

// Refuses a skin that would give players a broken window: a class the launcher cannot create or
// a property its class does not publish (the message names the nearest known name, as such a
// name is nearly always a typo), a picture that does not decode, and an integer outside its
// property's range. allowUnknownNames lets names pass that the launcher would skip; pictures
// and integers are checked all the same. False with the reason, which names the component and
// property.
bool CheckSkin(const skin::TComponent& root, bool allowUnknownNames, std::string& why);

} // namespace tarn
