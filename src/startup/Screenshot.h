#pragma once

namespace tarn {

class TuClientApp;
class TSplashForm;
class TMainForm;

// Development aid: when TARN_SCREENSHOT names a PNG file, the launcher draws its two windows
// into it as soon as they have been painted and the start-up pass has shown its first status,
// and ends once the pass is over. Nothing happens without the variable. With TARN_SCREENSHOT_AT
// set to "first-frame" the windows are drawn as soon as they are first painted, the file's
// modification time is set to that moment (what start-up is timed to) and the launcher still ends
// once the pass is over.
void ScheduleScreenshotWhenAsked(TuClientApp& app, TSplashForm& splash, TMainForm& mainForm);

} // namespace tarn
