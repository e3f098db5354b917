#pragma once

namespace tarn {

class TSplashForm;
class TMainForm;

// Development aid: when TARN_SCREENSHOT names a PNG file, the launcher draws its two windows
// into it once the start-up pass is over and ends. Nothing happens without the variable.
void ScheduleScreenshotWhenAsked(TSplashForm& splash, TMainForm& mainForm);

} // namespace tarn
