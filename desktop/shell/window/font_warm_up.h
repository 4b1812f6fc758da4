#pragma once
// TFontWarmUp: the font library's set-up (reading its configuration and its
// font caches, several milliseconds) on a helper thread, started before the
// application object so that it runs while the display connection is made.
// Join it before the first window: the first text the GUI thread measures
// then finds the library ready. Nothing happens when the toolkit does not use
// that library (it is looked up among the libraries already loaded).
//
// Only the font library's own initialisation runs on the helper, nothing of
// the toolkit. The library publishes its configuration atomically, so a
// set-up the toolkit starts meanwhile on the GUI thread is safe too, and the
// join orders everything the helper did before the first window.

#include <thread>

namespace surpio::desk {

class TFontWarmUp {
 public:
  TFontWarmUp();
  TFontWarmUp(const TFontWarmUp&) = delete;
  TFontWarmUp& operator=(const TFontWarmUp&) = delete;
  ~TFontWarmUp();

  // Waits for the set-up; later calls return at once.
  void Join();
  // Whether a set-up was started (the font library is in the process).
  [[nodiscard]] bool Started() const noexcept { return FStarted; }

 private:
  void* FLibrary = nullptr;
  std::thread FThread;
  bool FStarted = false;
};

}  // namespace surpio::desk
