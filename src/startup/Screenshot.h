#pragma once

namespace tarn {

class TuClientApp;
class TSplashForm;
class TMainForm;

// Development aid: when TARN_SCREENSHOT names a PNG file, the launcher draws its two windows
// into it as soon as they have been painted and the start-up pass has shown its first status,
// and ends once the pass is over. Nothing happens without the variable.
void ScheduleScreenshotWhenAsked(TuClientApp& app, TSplashForm& splash, TMainForm& mainForm);

} // namespace tarn
