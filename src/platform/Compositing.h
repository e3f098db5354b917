#pragma once

namespace tarn {

// Whether the X display named by $DISPLAY has a compositing manager, which windows need before
// they can show pixels with alpha; false when no X display is reachable.
bool XCompositingManagerRunning();

} // namespace tarn
